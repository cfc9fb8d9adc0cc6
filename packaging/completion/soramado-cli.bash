# bash completion for soramado-cli. soramado-cli answers itself, from the table its parser and
# --help are made from (`soramado-cli __complete WORD...`): commands, options, their values,
# and the followed keywords for unsubscribe. Installed as
# /usr/share/bash-completion/completions/soramado-cli.
_soramado_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} line word
  local -a lines
  mapfile -t lines < <("${COMP_WORDS[0]}" __complete "${COMP_WORDS[@]:1:COMP_CWORD}" 2>/dev/null)
  COMPREPLY=()
  case ${lines[0]-} in
    folders)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      ;;
    files)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      ;;
    words)
      for line in "${lines[@]:1}"; do
        # A keyword holds characters the shell would read ('Jazz|ジャズ'): quoted.
        printf -v word '%q' "${line%%$'\t'*}"
        COMPREPLY+=("$word")
      done
      ;;
  esac
}
complete -F _soramado_cli soramado-cli
