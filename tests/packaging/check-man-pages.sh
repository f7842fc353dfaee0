#!/usr/bin/env bash
# The manual pages as man shows them: every page renders without a warning; the pages of bindorel-cli
# list the options that "bindorel-cli --help" lists, in its order, under its synopsis (the German page
# word for word, the English one with value names of its own); so do the pages of the window program
# against "bindorel --help", and they name every key the window keeps in its settings.
# Usage: check-man-pages.sh --cli BINDOREL-CLI --pages FOLDER [--window BINDOREL --settings-keys HEADER]
set -euo pipefail

window=
while [ $# -gt 0 ]; do
  case $1 in
    --cli) cli=$2; shift ;;
    --pages) pages=$2; shift ;;
    --window) window=$2; shift ;;
    --settings-keys) settings_keys=$2; shift ;;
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

# Both programs' pages against their --help: NAME, help text, German page, English page.
check_pages() {
  local name=$1 help tags synopsis page
  help=$("$2" --help) || fail "$name --help failed"
  tags=$(awk '$0 == "Optionen:" { inside = 1; next } inside && $0 == "" { exit } inside' <<<"$help" | option_tags)
  synopsis=$(head -n 1 <<<"$help" | sed 's/^Aufruf: //')
  page=$(render "$pages/de/$name.1")
  compare "the options of de/$name.1 are not those of --help" "$tags" "$(section OPTIONEN <<<"$page" | option_tags)"
  compare "the synopsis of de/$name.1 is not that of --help" "$synopsis" "$(section ÜBERSICHT <<<"$page" | one_line)"
  page=$(render "$pages/$name.1")
  compare "the options of $name.1 are not those of --help" \
    "$(without_value_names <<<"$tags")" "$(section OPTIONS <<<"$page" | option_tags | without_value_names)"
  compare "the synopsis of $name.1 is not that of --help" \
    "$(without_value_names <<<"$synopsis")" "$(section SYNOPSIS <<<"$page" | one_line | without_value_names)"
}

if [ -n "$window" ]; then
  check_pages bindorel "$window"
  # Every value the window keeps, named in FILES: the keys of settings_keys.hpp but the store's names.
  keys=$(grep -oE 'inline const QString [A-Z_]+ = QStringLiteral\("[a-z_]+"\)' "$settings_keys" |
    grep -vE ' (ORGANIZATION|APPLICATION) ' | sed -E 's/.*\("([a-z_]+)"\)/\1/')
  [ "$(wc -l <<<"$keys")" -ge 10 ] || fail "found only these keys in $settings_keys: $keys"
  for file_and_heading in de/bindorel.1:DATEIEN bindorel.1:FILES; do
    files=$(render "$pages/${file_and_heading%%:*}" | section "${file_and_heading#*:}")
    for key in $keys; do
      grep -qE "(^|[ ,/])$key([ ,/]|$)" <<<"$files" || fail "${file_and_heading%%:*} does not name the setting $key"
    done
  done
fi
echo "OK: the manual pages list the options of bindorel-cli --help"
