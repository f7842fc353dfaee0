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
cmake --build "$build" --parallel "$(nproc)" --target bindorel_screenshot >/dev/null

work=$(mktemp -d)
sample_folder=${SAMPLE_FOLDER:-$work}
sample="$sample_folder/Vereinsheft Frühjahr.pdf"
[ -e "$sample" ] && { echo "$sample exists already; not overwriting it" >&2; exit 1; }
mkdir -p "$sample_folder"
trap 'rm -rf "$work"; rm -f "$sample"' EXIT
mkdir -p "$out"

# A sample booklet: A4 pages with a heading, body text with umlauts (WinAnsi octal escapes),
# a figure placeholder and a page number, written with a correct cross-reference table.
pages=24
{
  offsets=()
  emit() { printf '%s' "$1" >>"$sample"; }
  mark() { offsets[$1]=$(stat -c %s "$sample"); }
  : >"$sample"
  emit $'%PDF-1.7\n%\xe2\xe3\xcf\xd3\n'
  mark 1; emit $'1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n'
  kids=""
  for ((p = 0; p < pages; p++)); do kids+="$((5 + 2 * p)) 0 R "; done
  mark 2; emit "2 0 obj"$'\n'"<< /Type /Pages /Count $pages /Kids [ $kids] >>"$'\nendobj\n'
  mark 3; emit $'3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n'
  mark 4; emit $'4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>\nendobj\n'
  body=(
    'Liebe Mitglieder, in diesem Heft finden Sie die Termine f\374r das'
    'Fr\374hjahr, Berichte aus den Gruppen und die Ergebnisse der letzten'
    'Versammlung. Wir danken allen, die bei der Gestaltung geholfen haben.'
    'Die Treffen finden wie gewohnt im Gemeindehaus statt; bitte bringen'
    'Sie f\374r die Werkstatt eigenes Material mit. Gr\366\337ere Gruppen melden'
    'sich bitte eine Woche vorher an, damit gen\374gend Pl\344tze bereitstehen.'
  )
  for ((p = 0; p < pages; p++)); do
    n=$((p + 1))
    content="BT /F2 26 Tf 64 760 Td (Kapitel $(((p / 4) + 1)).$(((p % 4) + 1))) Tj ET"$'\n'
    y=712
    for line in "${body[@]}" "${body[@]}"; do
      content+="BT /F1 12 Tf 64 $y Td ($line) Tj ET"$'\n'
      y=$((y - 18))
    done
    content+=$'0.86 0.82 0.76 rg 64 250 467 220 re f\n'
    content+=$'0.45 0.40 0.35 rg BT /F1 14 Tf 250 354 Td (Abbildung '"$n"$') Tj ET\n'
    content+=$'0 0 0 rg BT /F1 10 Tf 290 40 Td (Seite '"$n"$') Tj ET\n'
    mark $((5 + 2 * p))
    emit "$((5 + 2 * p)) 0 obj"$'\n'"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents $((6 + 2 * p)) 0 R >>"$'\nendobj\n'
    mark $((6 + 2 * p))
    emit "$((6 + 2 * p)) 0 obj"$'\n'"<< /Length ${#content} >>"$'\nstream\n'"$content"$'endstream\nendobj\n'
  done
  count=$((5 + 2 * pages))
  xref=$(stat -c %s "$sample")
  emit "xref"$'\n'"0 $count"$'\n'"0000000000 65535 f "$'\n'
  for ((i = 1; i < count; i++)); do emit "$(printf '%010d 00000 n ' "${offsets[$i]}")"$'\n'; done
  emit "trailer"$'\n'"<< /Size $count /Root 1 0 R >>"$'\n'"startxref"$'\n'"$xref"$'\n%EOF\n'
}
qpdf --check "$sample" >/dev/null

for size in 1080x720 1280x820; do
  env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$build/tools/bindorel_screenshot" --input "$sample" --size "$size" \
    --output "$out/bindorel-$size.png" "${extra[@]}"
done
