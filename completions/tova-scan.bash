# bash completion for tova-scan: its options, a folder after --repair-into,
# 0 or 1 after --wp-version, files and folders elsewhere.

_tova_scan() {
  local cur=${COMP_WORDS[COMP_CWORD]} option=${COMP_WORDS[COMP_CWORD - 1]} k
  local IFS=$'\n'
  # Where "=" breaks words, --jobs=4 comes as "--jobs" "=" "4".
  if [[ $cur == = ]]; then
    cur=
  elif [[ $option == = ]] && ((COMP_CWORD > 1)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  case $option in
    --repair-into | --text-into | --odt-into)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    --wp-version)
      COMPREPLY=($(compgen -W $'0\n1' -- "$cur"))
      return
      ;;
    --files-from | --html | -o | --output)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    -j | --jobs | --reader-timeout | --shard)
      COMPREPLY=()
      return
      ;;
  esac
  # After "--" every word is a file name.
  for ((k = 1; k < COMP_CWORD; ++k)); do
    if [[ ${COMP_WORDS[k]} == -- ]]; then
      COMPREPLY=($(compgen -f -- "$cur"))
      return
    fi
  done
  if [[ $cur == --repair-into=* || $cur == --text-into=* || $cur == --odt-into=* ]]; then
    COMPREPLY=($(compgen -d -- "${cur#*=}"))
    return
  fi
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W $'-r\n--recursive\n--detail\n--json\n--repair-into\n--force\n--assume-wp5\n--wp-version\n-j\n--jobs\n--csv\n--html\n--only-damaged\n--files-from\n-0\n--null\n--text-into\n--odt-into\n--no-reader\n--read\n--read-all\n--reader-timeout\n--no-progress\n--shard\n-o\n--output\n--bag\n--resume\n-h\n--help\n--version' -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}

complete -o filenames -F _tova_scan tova-scan
