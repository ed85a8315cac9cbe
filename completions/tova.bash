# bash completion for tova: file names for the damaged input and the
# repaired copy; after them the options, with a file name attached to -g
# (-gDONOR.WP). A single argument may also be -m, --help or --version.

_tova() {
  local cur=${COMP_WORDS[COMP_CWORD]} f
  local IFS=$'\n'
  if ((COMP_CWORD == 1)) && [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W $'-m\n--help\n--version' -- "$cur"))
    return
  fi
  if ((COMP_CWORD <= 2)); then
    COMPREPLY=($(compgen -f -- "$cur"))
    return
  fi
  case $cur in
    -g* | /g* | -G* | /G*)
      # The donor's name is attached to the letter: -gDONOR.WP; a folder
      # is completed into, not ended.
      COMPREPLY=()
      for f in $(compgen -f -- "${cur:2}"); do
        if [[ -d $f ]]; then
          COMPREPLY+=("${cur:0:2}$f/")
        else
          COMPREPLY+=("${cur:0:2}$f")
        fi
      done
      compopt -o nospace 2>/dev/null
      [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} != */ ]] && compopt +o nospace 2>/dev/null
      return
      ;;
    -d?* | /d?* | -D?* | /D?*)
      # Hex digits of the start of text: nothing to offer.
      COMPREPLY=()
      return
      ;;
  esac
  COMPREPLY=($(compgen -W $'-d\n-s\n-g\n-m' -- "$cur"))
  # -d and -g take their value attached.
  [[ ${#COMPREPLY[@]} == 1 && (${COMPREPLY[0]} == -d || ${COMPREPLY[0]} == -g) ]] && compopt -o nospace 2>/dev/null
  return 0
}

complete -o filenames -F _tova tova
