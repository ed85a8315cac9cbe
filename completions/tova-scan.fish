# fish completion for tova-scan.

complete -c tova-scan -s r -l recursive -d 'Scan the files in the folders named, and below'
complete -c tova-scan -l detail -d 'List every repair'
complete -c tova-scan -l json -d 'One JSON object per file on standard output'
complete -c tova-scan -l repair-into -x -a '(__fish_complete_directories (commandline -ct))' -d 'Repair every file that needs it into DIR'
complete -c tova-scan -l force -d 'With --repair-into: replace files that are there already'
complete -c tova-scan -l assume-wp5 -d 'Repair a file whose header is not a WP5 header as one'
complete -c tova-scan -l wp-version -x -a '0\t5.0 1\t5.1' -d 'The version such a header gets'
complete -c tova-scan -s j -l jobs -x -d 'Scan with N threads'
complete -c tova-scan -l no-progress -d 'No progress bar on standard error'
complete -c tova-scan -s h -l help -d 'Print the usage text'
complete -c tova-scan -l version -d 'Print the version of tova-scan'
