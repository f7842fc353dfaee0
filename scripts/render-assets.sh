#!/usr/bin/env bash
# Renders the window icon, the header logo and the desktop icon sizes from assets/source/bindorel.svg.
# Needs rsvg-convert (librsvg2-bin) and icotool (icoutils). The results are committed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source=assets/source/bindorel.svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Header logo: the booklet alone; the header draws the green square behind it.
sed 's/<rect id="tile"[^>]*\/>//' "$source" > "$work/mark.svg"
rsvg-convert -w 152 -h 152 "$work/mark.svg" -o assets/bindorel.png

# Window icon and desktop icons: the booklet on its tile.
sizes=(16 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" "$source" -o "$work/icon-$size.png"
  mkdir -p "data/icons/${size}x${size}"
  cp "$work/icon-$size.png" "data/icons/${size}x${size}/bindorel.png"
done
icotool -c -o assets/bindorel.ico $(for size in 16 24 32 48 64; do echo "$work/icon-$size.png"; done) -r "$work/icon-128.png" -r "$work/icon-256.png"
mkdir -p data/icons/scalable
cp "$source" data/icons/scalable/bindorel.svg
