#!/usr/bin/env bash
# Makes the README's pictures from the real program: the window after a run (under Xvfb) and the first
# output sheet of that run, rendered by pdftoppm. Writes docs/window.png and docs/output-sheet.png.
#
# The window shows the paths, so the sample and its booklet lie in a tidy folder: ~/Dokumente (made if
# missing). Files of the same names there are refused, never overwritten; what the run wrote is removed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
folder="$HOME/Dokumente"
output="$folder/Vereinsheft Frühjahr-druckbogen.pdf"
[ -e "$output" ] && { echo "$output exists already; not overwriting it" >&2; exit 1; }
made_folder=false
[ -d "$folder" ] || { mkdir -p "$folder"; made_folder=true; }
cleanup() {
  rm -rf "$work"
  rm -f "$output"
  if $made_folder; then rmdir "$folder" 2>/dev/null || true; fi
}
trap cleanup EXIT

# The booklet gets the name the window suggests.
SAMPLE_FOLDER="$folder" "$root/scripts/screenshot.sh" "$work/shots" -- --run
cp "$work/shots/bindorel-1280x820.png" "$root/docs/window.png"
# The second sheet side of a 24-page booklet carries pages 2 and 23: a typical inner spread.
pdftoppm -png -r 60 -f 2 -l 2 -singlefile "$output" "$work/sheet"
cp "$work/sheet.png" "$root/docs/output-sheet.png"
echo "docs/window.png, docs/output-sheet.png"
