# fish completion for tova: the damaged document and the repaired copy are
# file names; the options come after them, a value attached to its letter.

complete -c tova -s d -d 'Drastic Surgery; the hex digits of the start of text attached'
complete -c tova -s s -d 'With -d and hex digits: search backward for codes to save first'
complete -c tova -s g -d 'With -d: use the prefix of a healthy WP5 file, its name attached'
complete -c tova -s m -d 'Monochrome, even on a colour terminal'
complete -c tova -l help -d 'Print the usage text'
complete -c tova -l version -d 'Print the version of tova'
# The donor's name right after -g: -gDONOR.WP.
complete -c tova -n 'string match -qr -- "^[-/][gG]" (commandline -ct)' -x \
  -a '(__fish_complete_path (commandline -ct | string sub -s 3) | string replace -r -- "^" (commandline -ct | string sub -l 2))'
