#!/usr/bin/env bash
# The manual pages as man shows them: every page renders without a warning; the pages of bindorel-cli
# list the options that "bindorel-cli --help" lists, in its order, under its synopsis (the German page
# word for word, the English one with value names of its own); the pages of the window program, which
# has no options of its own, list none.
# Usage: check-man-pages.sh --cli BINDOREL-CLI --pages FOLDER [--window-pages]
set -euo pipefail

window_pages=0
while [ $# -gt 0 ]; do
  case $1 in
    --cli) cli=$2; shift ;;
    --pages) pages=$2; shift ;;
    --window-pages) window_pages=1 ;;
    *) echo "check-man-pages: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v man >/dev/null || fail "man is missing (scripts/setup.sh test installs it)"
export LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/bindorel-man-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The page as text, wide enough that no option line wraps; groff's warnings are faults.
render() {
  MANWIDTH=250 man --warnings -E UTF-8 -l "$1" 2>"$work/warnings" | col -bx >"$work/page"
  [ ! -s "$work/warnings" ] || fail "$1 renders with warnings: $(cat "$work/warnings")"
  cat "$work/page"
}

# The body of one section (headings start in the first column, the body is indented).
section() { awk -v name="$1" '$0 == name { inside = 1; next } /^[^ ]/ { inside = 0 } inside'; }

# An option entry's tag: what stands before the description, e.g. "-o, --output AUSGABE".
option_tags() { grep -E '^ +-' | sed -E 's/^ +//; s/ {2,}.*//' || true; }

# Value names differ between the languages; "VALUE" stands for each.
without_value_names() { sed -E 's/\b[A-ZÄÖÜ]{2,}\b/VALUE/g'; }

one_line() { tr -s ' \n' '  ' | sed -E 's/^ //; s/ $//'; }

help=$("$cli" --help) || fail "bindorel-cli --help failed"
help_tags=$(awk '$0 == "Optionen:" { inside = 1; next } inside && $0 == "" { exit } inside' <<<"$help" | option_tags)
help_synopsis=$(head -n 1 <<<"$help" | sed 's/^Aufruf: //')
[ "$(wc -l <<<"$help_tags")" -ge 8 ] || fail "found only these options in --help: $help_tags"

compare() {  # what, expected, actual
  [ "$2" = "$3" ] && return
  diff <(echo "$2") <(echo "$3") >&2 || true
  fail "$1 (< --help, > the page)"
}

page=$(render "$pages/de/bindorel-cli.1")
compare "the options of de/bindorel-cli.1 are not those of --help" \
  "$help_tags" "$(section OPTIONEN <<<"$page" | option_tags)"
compare "the synopsis of de/bindorel-cli.1 is not that of --help" \
  "$help_synopsis" "$(section ÜBERSICHT <<<"$page" | one_line)"

page=$(render "$pages/bindorel-cli.1")
compare "the options of bindorel-cli.1 are not those of --help" \
  "$(without_value_names <<<"$help_tags")" "$(section OPTIONS <<<"$page" | option_tags | without_value_names)"
compare "the synopsis of bindorel-cli.1 is not that of --help" \
  "$(without_value_names <<<"$help_synopsis")" "$(section SYNOPSIS <<<"$page" | one_line | without_value_names)"

if [ "$window_pages" = 1 ]; then
  for page_and_heading in de/bindorel.1:OPTIONEN bindorel.1:OPTIONS; do
    file=${page_and_heading%%:*}
    options=$(render "$pages/$file" | section "${page_and_heading#*:}")
    [ -n "$options" ] || fail "$file has no section ${page_and_heading#*:}"
    tags=$(option_tags <<<"$options")
    [ -z "$tags" ] || fail "$file lists options the window program does not have: $tags"
  done
fi
echo "OK: the manual pages list the options of bindorel-cli --help"
