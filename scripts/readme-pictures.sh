#!/usr/bin/env bash
# Makes the README's pictures from the real program: the window after a run (under Xvfb) and the first
# output sheet of that run, rendered by pdftoppm. Writes docs/window.png and docs/output-sheet.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

output="$work/Vereinsheft-druckbogen.pdf"
"$root/scripts/screenshot.sh" "$work/shots" -- --run --run-output "$output"
cp "$work/shots/bindorel-1280x820.png" "$root/docs/window.png"
# The second sheet side of a 24-page booklet carries pages 2 and 23: a typical inner spread.
pdftoppm -png -r 60 -f 2 -l 2 -singlefile "$output" "$work/sheet"
cp "$work/sheet.png" "$root/docs/output-sheet.png"
echo "docs/window.png, docs/output-sheet.png"
