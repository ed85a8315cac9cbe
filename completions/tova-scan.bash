# bash completion for tova-scan: its options, a folder after --repair-into,
# 0 or 1 after --wp-version, files and folders elsewhere; and tova-scan
# combine's options and copies.

_tova_scan_combine() {
  local cur=$1 option=$2
  case $option in
    -o | --output)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --reader-timeout)
      COMPREPLY=()
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W $'-o\n--output\n--json\n--force\n--no-reader\n--reader-timeout\n-h\n--help' -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}

_tova_scan() {
  local cur=${COMP_WORDS[COMP_CWORD]} option=${COMP_WORDS[COMP_CWORD - 1]} k
  local IFS=$'\n'
  # Where "=" breaks words, --jobs=4 comes as "--jobs" "=" "4".
  if [[ $cur == = ]]; then
    cur=
  elif [[ $option == = ]] && ((COMP_CWORD > 1)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  if ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[1]} == combine ]]; then
    _tova_scan_combine "$cur" "$option"
    return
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
    COMPREPLY=($(compgen -W $'-r\n--recursive\n--detail\n--json\n--repair-into\n--force\n--assume-wp5\n--wp-version\n-j\n--jobs\n--csv\n--html\n--only-damaged\n--files-from\n-0\n--null\n--text-into\n--odt-into\n--no-reader\n--read\n--read-all\n--reader-timeout\n--no-progress\n--shard\n-o\n--output\n--bag\n--resume\n--copies\n-h\n--help\n--version' -- "$cur"))
    return
  fi
  # The first word may be the subcommand that combines copies.
  if ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W combine -- "$cur") $(compgen -f -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}

complete -o filenames -F _tova_scan tova-scan
