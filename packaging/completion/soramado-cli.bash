# bash completion for soramado-cli: commands, options, and the followed keywords for
# unsubscribe. Installed as /usr/share/bash-completion/completions/soramado-cli.
_soramado_cli() {
  local cur prev words cword
  _init_completion || return

  local commands="search episodes record subscribe unsubscribe subscriptions watch history config"
  local global="--trace --api-base-url --ca-file --ffmpeg-folder --help --version"
  local command="" i
  for ((i = 1; i < cword; i++)); do
    if [[ " $commands " == *" ${words[i]} "* ]]; then
      command=${words[i]}
      break
    fi
  done

  case $prev in
    --into | --ffmpeg-folder)
      _filedir -d
      return
      ;;
    --ca-file)
      _filedir
      return
      ;;
    --api-base-url)
      mapfile -t COMPREPLY < <(compgen -W "https://" -- "$cur")
      return
      ;;
    --jobs)
      mapfile -t COMPREPLY < <(compgen -W "1 2 3 4 5 6 7 8" -- "$cur")
      return
      ;;
  esac

  local options=""
  case $command in
    "")
      if [[ $cur == -* ]]; then
        options=$global
      else
        options=$commands
      fi
      ;;
    search | subscriptions) options="--json" ;;
    episodes) options="--series --json" ;;
    record) options="--into --overwrite --series --quiet" ;;
    watch) options="--jobs --into --dry-run --json --quiet" ;;
    history) options="--json --failed" ;;
    config)
      if [[ $prev == config ]]; then
        options="set"
      elif [[ $prev == set ]]; then
        options="api-base-url ca-file music-folder jobs ffmpeg-folder"
      fi
      ;;
    unsubscribe)
      if [[ $cur != -* ]]; then
        local IFS=$'\n'
        mapfile -t COMPREPLY < <(compgen -W "$(soramado-cli subscriptions 2>/dev/null)" -- "$cur")
        return
      fi
      ;;
  esac
  [[ -n $command ]] && options="$options --help"
  mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
}
complete -F _soramado_cli soramado-cli
