#!/usr/bin/env bash
# The README's usage block of bindorel-cli is the synopsis that "bindorel-cli --help" prints, wrapped
# differently at most.
#   check-readme-usage.sh BINDOREL_CLI README
set -euo pipefail
cli=$1
readme=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
one_line() { tr -s ' \n' '  ' | sed -E 's/^ //; s/ $//'; }

# Read whole: with head in the pipe, a help longer than one write would end the program by SIGPIPE.
help=$("$cli" --help)
synopsis=$(head -n 1 <<<"$help" | sed 's/^Aufruf: //')
# The indented block that starts with "bindorel-cli [" below the heading of the command line.
block=$(awk '/^## Command line/ { inside = 1; next }
             /^## / { inside = 0 }
             inside && !started && /^    bindorel-cli \[/ { started = 1 }
             started && /^ *$/ { exit }
             started { print }' "$readme" | one_line)
[ -n "$block" ] || fail "$readme has no usage block under its command-line heading"
if [ "$block" != "$synopsis" ]; then
  diff <(tr ' ' '\n' <<<"$synopsis") <(tr ' ' '\n' <<<"$block") >&2 || true
  fail "the usage block of $readme is not the synopsis of --help (< --help, > README)"
fi
echo "OK: the README's usage block is the synopsis of --help"
