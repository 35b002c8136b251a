#!/usr/bin/env bash
# A manual page against its program: the page renders without a single groff
# warning, and it names the same options (with the same value lists, such as
# lp|xt|hs|rc) and the same operations as the program's --help.
#
# Usage: manual_matches_help.sh PROGRAM PAGE   (PAGE: the roff file)
#
# In --help an option line begins with spaces and a dash, and its term ends at
# the first two spaces; an operation line begins with exactly two spaces and a
# lower-case word. In the rendered page an entry of the OPTIONS or OPERATIONS
# section is a line at the section's indent followed by its indented
# description.
set -euo pipefail
program=$1
page=$2
failed=0

# Rendered at groff's own width, as the packaged page is read.
width=-rLL=78n
warnings=$(groff -ww -z -t -man -Tutf8 "$width" "$page" 2>&1)
if [[ -n $warnings ]]; then
  printf '%s: groff warns:\n%s\n' "$page" "$warnings"
  failed=1
fi

# Prints the keys of option terms read one per line: each name ("-h",
# "--osc"), and a name with its value list when it has one ("--osc lp|xt|hs|rc").
option_keys() {
  awk '{
    gsub(/=/, " ")
    n = split($0, alternatives, /, */)
    for (i = 1; i <= n; i++) {
      split(alternatives[i], word, / +/)
      print word[1]
      if (word[2] ~ /\|/) print word[1] " " word[2]
    }
  }' | sort -u
}

help=$("$program" --help)
help_options=$(awk '/^ +-/ { sub(/^ +/, ""); sub(/  .*/, ""); print }' <<<"$help" | option_keys)
help_operations=$(awk '/^  [a-z]/ { print $1 }' <<<"$help" | sort -u)

rendered=$(groff -t -man -Tutf8 "$width" -P-cbou "$page" 2>/dev/null)
# The entries of one section: lines at the section's indent that the next line
# indents further.
entries() {
  awk -v section="$1" '
    /^[A-Z]/ { inside = ($0 == section); previous = ""; next }
    !inside { next }
    {
      if (previous != "" && match($0, /^ +[^ ]/) && RLENGTH - 1 > indent) print previous
      previous = ""
      if (match($0, /^ +[^ ]/)) { previous = substr($0, RLENGTH); indent = RLENGTH - 1 }
    }' <<<"$rendered"
}
page_options=$(entries OPTIONS | grep '^-' | option_keys || true)
page_operations=$(entries OPERATIONS | awk '{ print $1 }' | sort -u)

compare() {
  local what=$1 from_help=$2 from_page=$3
  if [[ $from_help != "$from_page" ]]; then
    echo "$what differ between '$program --help' (<) and $page (>):"
    diff <(echo "$from_help") <(echo "$from_page") | grep '^[<>]' || true
    failed=1
  fi
}
compare options "$help_options" "$page_options"
compare operations "$help_operations" "$page_operations"

if [[ -z $help_options ]]; then
  echo "no option found in '$program --help'"
  failed=1
fi
[[ $failed -eq 0 ]] && echo "$page: renders cleanly; options and operations match --help"
exit "$failed"
