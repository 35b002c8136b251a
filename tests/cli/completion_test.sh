#!/usr/bin/env bash
# Bash completion of vestra-cli, run the way bash runs it, against the built
# program. Options and operations are whatever --help lists; value lists and
# file completion are checked case by case.
#
# Usage: completion_test.sh VESTRA_CLI COMPLETION_SCRIPT
set -uo pipefail
program=$(realpath "$1")
completion=$(realpath "$2")

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck source=/dev/null
source "$completion" || exit 1

# Prints the sorted completions of a command line typed after the program.
complete_line() {
  local line="$program $1"
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vestra_cli "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}

help=$("$program" --help)
long_options=$(awk '/^ +-/ { sub(/^ +/, ""); sub(/  .*/, ""); print }' <<<"$help" |
  grep -oE -- '--[a-z][a-z0-9-]*' | sort -u | xargs)
operations=$(awk '/^  [a-z]/ { print $1 }' <<<"$help" | sort | xargs)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.hex B.HEX notes.txt
mkdir sub

failed=0
check() {
  local line=$1 expected=$2 got
  got=$(complete_line "$line")
  if [[ $got != "$expected" ]]; then
    printf 'completing "vestra-cli %s": expected "%s", got "%s"\n' "$line" "$expected" "$got"
    failed=1
  fi
}

[[ " $operations " == *" program "* ]] || { echo "no operations in --help: '$operations'"; failed=1; }
check "" "$operations"
check "--" "$long_options"
check "--osc " "hs lp rc xt"
check "--osc=h" "hs"
check "--chip 12" "12f629 12f675"
check "--format " "inh16m inh8m"
check "--osc hs " "$operations"
check "--wdt --format=inh8m " "$operations"
check "-- " "$operations"
check "program " "B.HEX a.hex sub"
check "--format inh16m verify a" "a.hex"
check "program a.hex --qu" "--quiet"
check "--trace " "B.HEX a.hex notes.txt sub"
check "--port s" "sim"
check "--port f" "ftdi"
check "--port ftdi --adapter ft" "ft232r ft232r-direct"

[[ $failed -eq 0 ]] && echo "completion of vestra-cli: all cases passed"
exit "$failed"
