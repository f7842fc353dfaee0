#!/usr/bin/env bash
# Takes pictures of the real main window under a virtual X server, with a 24-page sample PDF in the
# input, at the minimum size 1080x720 and at the initial size 1280x820.
#
#   scripts/screenshot.sh [OUTPUT_FOLDER] [-- EXTRA TOOL OPTIONS]
#
# e.g. scripts/screenshot.sh shots -- --mode order --signatures 3
# BUILD_DIR (default build/screenshot) is configured with the tests, which bring the tool along.
# SAMPLE_FOLDER (default: a temporary folder) is where the sample PDF is written, as the window shows it;
# a sample already there is refused, and the one written is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build/screenshots}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
extra=("$@")
build=${BUILD_DIR:-$root/build/screenshot}

"$root/scripts/setup.sh" build runtime test
cmake -S "$root" -B "$build" -DBINDOREL_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target bindorel_screenshot bindorel_make_pdf >/dev/null

work=$(mktemp -d)
sample_folder=${SAMPLE_FOLDER:-$work}
sample="$sample_folder/Vereinsheft Frühjahr.pdf"
[ -e "$sample" ] && { echo "$sample exists already; not overwriting it" >&2; exit 1; }
mkdir -p "$sample_folder"
trap 'rm -rf "$work"; rm -f "$sample"' EXIT
mkdir -p "$out"

# The sample booklet of the test support: A4 pages with a heading, body text with umlauts, a figure
# placeholder and a page number.
"$build/tests/support/bindorel_make_pdf" --sample "$sample" 24
qpdf --check "$sample" >/dev/null

for size in 1080x720 1280x820; do
  env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$build/tools/bindorel_screenshot" --input "$sample" --size "$size" \
    --output "$out/bindorel-$size.png" "${extra[@]}"
done
