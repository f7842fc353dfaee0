#!/usr/bin/env bash
# Renders the window icon, the header logo and the desktop icon sizes from assets/source/bindorel.svg,
# and the arrows of the combo and spin boxes from assets/source/arrow-down.svg.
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

# Box arrows, at twice their 10 x 6 pixels so they stay sharp on fine screens: down and up, each in the
# text colour and in the colour of disabled text.
arrow=assets/source/arrow-down.svg
for state in normal disabled; do
  colour='#12221d'
  [ "$state" = disabled ] && colour='#a79e94'
  suffix=""
  [ "$state" = disabled ] && suffix="-disabled"
  sed "s/#12221d/$colour/" "$arrow" > "$work/down.svg"
  sed 's|<path id="arrow"|<path id="arrow" transform="rotate(180 5 3)"|' "$work/down.svg" > "$work/up.svg"
  rsvg-convert -w 20 -h 12 "$work/down.svg" -o "assets/arrow-down$suffix.png"
  rsvg-convert -w 20 -h 12 "$work/up.svg" -o "assets/arrow-up$suffix.png"
done
