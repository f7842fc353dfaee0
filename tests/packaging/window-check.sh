#!/usr/bin/env bash
# Runs inside a virtual X server (xvfb-run): starts the window program, waits for its main window,
# takes a picture of it and notes its geometry, class and icon, then ends the program.
#   window-check.sh BINARY OUTPUT_FOLDER
set -euo pipefail
binary=$1
out=$2
mkdir -p "$out/home/.config" "$out/runtime"
chmod 700 "$out/runtime"
# A private home: the window reads and writes its settings there, never the user's own.
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_RUNTIME_DIR="$out/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

"$binary" >"$out/app.log" 2>&1 &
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

sleep 1.5  # the first paint: style sheet, logo, preview pane
xwininfo -id "$win" >"$out/xwininfo.txt"
xprop -id "$win" WM_CLASS >"$out/wm_class.txt"
xprop -id "$win" -notype -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON >"$out/icon.txt" || true
import -window "$win" "$out/window.png"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "bindorel ended while its window was looked at; its output:" >&2
  cat "$out/app.log" >&2
  exit 1
fi
