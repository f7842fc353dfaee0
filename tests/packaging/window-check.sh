#!/usr/bin/env bash
# Runs inside a virtual X server (xvfb-run): starts the window program, waits for its main window,
# takes a picture of it and notes its geometry, class and icon, then ends the program.
#   window-check.sh BINARY OUTPUT_FOLDER [ARGUMENT...]
set -euo pipefail
binary=$1
out=$2
shift 2
mkdir -p "$out/home/.config" "$out/runtime"
chmod 700 "$out/runtime"
# A private home: the window reads and writes its settings there, never the user's own.
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_RUNTIME_DIR="$out/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

"$binary" "$@" >"$out/app.log" 2>&1 &
pid=$!
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap stop EXIT

# Qt also creates a 1x1 helper window of the same name; the main window carries a class.
win=
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "bindorel ended before its window appeared; its output:" >&2
    cat "$out/app.log" >&2
    exit 1
  fi
  win=$(xwininfo -root -tree | awk '/"Bindorel": \("/ { print $1; exit }')
  if [ -n "$win" ] && xwininfo -id "$win" | grep -q 'Map State: IsViewable'; then
    break
  fi
  win=
  sleep 0.2
done
if [ -z "$win" ]; then
  echo "no window \"Bindorel\" within 20 s; bindorel's output:" >&2
  cat "$out/app.log" >&2
  exit 1
fi

# The picture is taken once two pictures half a second apart agree: the first paint (style sheet,
# logo, preview pane) has then settled, however busy the machine is. At most about 15 s.
sleep 0.5
import -window "$win" "$out/previous.png"
for _ in $(seq 1 30); do
  sleep 0.5
  import -window "$win" "$out/window.png"
  if [ "$(compare -metric AE "$out/previous.png" "$out/window.png" null: 2>&1 || true)" = 0 ]; then
    break
  fi
  mv "$out/window.png" "$out/previous.png"
done
[ -f "$out/window.png" ] || mv "$out/previous.png" "$out/window.png"
xwininfo -id "$win" >"$out/xwininfo.txt"
xprop -id "$win" WM_CLASS >"$out/wm_class.txt"
xprop -id "$win" -notype -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON >"$out/icon.txt" || true
if ! kill -0 "$pid" 2>/dev/null; then
  echo "bindorel ended while its window was looked at; its output:" >&2
  cat "$out/app.log" >&2
  exit 1
fi
