#!/usr/bin/env bash
# The shell completions of bindorel-cli against the program: bash offers exactly the options --help
# names, values the program takes and PDFs as inputs; the zsh completion parses and names the same
# options.
#   check-completion.sh BINDOREL_CLI BASH_COMPLETION ZSH_COMPLETION
set -euo pipefail
cli=$(readlink -f "$1")
bash_completion=$(readlink -f "$2")
zsh_completion=$(readlink -f "$3")

fail() { echo "FAIL: $*" >&2; exit 1; }

# The option column of --help: "  --order ...", "  -o, --output AUSGABE", "      --version".
help_options=$("$cli" --help | grep -E '^ {2,6}-' | awk '{ for (i = 1; i <= 2; i++) if ($i ~ /^-/) { sub(/,$/, "", $i); print $i } }' | sort -u)
[ "$(wc -l <<<"$help_options")" -ge 15 ] || fail "read too few options from --help: $help_options"

# ---- bash ----------------------------------------------------------------------------------------
# shellcheck source=/dev/null
source "$bash_completion"
# What bash offers for the words given, the last being the one under the cursor, one a line, sorted.
offered() {
  COMP_WORDS=(bindorel-cli "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _bindorel_cli
  if [ ${#COMPREPLY[@]} -gt 0 ]; then printf '%s\n' "${COMPREPLY[@]}" | sort; fi
}
expect() {
  local name=$1 expected=$2; shift 2
  local got
  got=$(offered "$@")
  [ "$got" = "$expected" ] || fail "$name: bash offers [$(tr '\n' ' ' <<<"$got")], expected [$(tr '\n' ' ' <<<"$expected")]"
}

expect "options" "$help_options" -
expect "long options from --s" $'--scale\n--sheet\n--sheets\n--signatures\n--split-duplex\n--stack' --s
expect "sheets" $'a3\na4\nlegal\nletter' --sheet ''
expect "sheets after =" $'legal\nletter' --sheet = l
expect "stacks" $'face-down\nface-up' --stack ''
expect "layouts" $'booklet\ncut-stack\nsmall\nzine' --layout ''
expect "signatures" "$(seq 1 25 | sort)" --signatures ''
expect "no guess for a number" "" --creep ''
expect "scales" $'actual\nfill\nfit' --scale ''
expect "margins" "$(seq 0 20 | sort)" --margin ''

work=$(mktemp -d "${TMPDIR:-/tmp}/bindorel-completion-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/Ordner"
touch "$work/Heft.pdf" "$work/Alt.PDF" "$work/Notiz.txt"
cd "$work"
expect "inputs: PDFs and folders" $'Alt.PDF\nHeft.pdf\nOrdner' ''
expect "an output may be any file" $'Alt.PDF\nHeft.pdf\nNotiz.txt\nOrdner' -o ''

# Every value offered is one the program takes: a missing input is refused (1), a wrong value would
# be a wrong command line (2).
for sheet in $(offered --sheet ''); do
  status=0; "$cli" --check --sheet "$sheet" fehlt.pdf 2>/dev/null || status=$?
  [ "$status" = 1 ] || fail "--sheet $sheet: bindorel-cli ends with $status"
done
for layout in $(offered --layout ''); do
  status=0; "$cli" --check --layout "$layout" fehlt.pdf 2>/dev/null || status=$?
  [ "$status" = 1 ] || fail "--layout $layout: bindorel-cli ends with $status"
done
for scale in $(offered --scale ''); do
  status=0; "$cli" --check --scale "$scale" fehlt.pdf 2>/dev/null || status=$?
  [ "$status" = 1 ] || fail "--scale $scale: bindorel-cli ends with $status"
done
for millimetres in $(offered --gutter ''); do
  status=0; "$cli" --check --gutter "$millimetres" --margin "$millimetres" fehlt.pdf 2>/dev/null || status=$?
  [ "$status" = 1 ] || fail "--gutter/--margin $millimetres: bindorel-cli ends with $status"
done
for stack in $(offered --stack ''); do
  status=0; "$cli" -q --split-duplex --stack "$stack" fehlt.pdf 2>/dev/null || status=$?
  [ "$status" = 1 ] || fail "--stack $stack: bindorel-cli ends with $status"
done

# ---- zsh -----------------------------------------------------------------------------------------
command -v zsh >/dev/null || fail "zsh is missing (scripts/setup.sh test installs it)"
zsh -n "$zsh_completion" || fail "$zsh_completion does not parse"
head -n 1 "$zsh_completion" | grep -qx '#compdef bindorel-cli' || fail "$zsh_completion does not start with #compdef bindorel-cli"
# The option descriptions given to _arguments, after an exclusion list if any: "  '--order[...]'",
# "  '(--split-duplex --stack)--print[...]'", "  '(-o --output)'{-o+,--output=}'[...]...".
zsh_options=$(sed -nE "s/^  '?(\([^)]*\))?'?//; s/^\{([^}]*)\}.*/\1/p; s/^(--?[a-z-]+[=+]?)\[.*/\1/p" "$zsh_completion" |
  tr ',' '\n' | sed -E 's/[=+]$//' | sort -u)
[ "$zsh_options" = "$help_options" ] ||
  fail "the zsh completion names [$(tr '\n' ' ' <<<"$zsh_options")], --help [$(tr '\n' ' ' <<<"$help_options")]"
echo "OK: $(wc -l <<<"$help_options") options in both completions"
