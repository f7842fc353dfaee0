#!/usr/bin/env bash
# Builds the Debian package of a configured and built folder and checks it as a user would meet it:
# its name, fields and files; what lintian says of it; that it installs (apt-get as root in CI, or
# BINDOREL_PACKAGE_INSTALL=1) or at least unpacks and resolves; that the installed bindorel-cli makes
# a booklet; and that the installed bindorel opens its window, with the logo and icon from the
# installed data folder.
set -euo pipefail

while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build_dir=$2 ;;
    --cpack) cpack=$2 ;;
    --version) version=$2 ;;
    --make-pdf) make_pdf=$2 ;;
    --window-check) window_check=$2 ;;
    --packages-list) packages_list=$2 ;;
    *) echo "check-package: unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

for tool in dpkg dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian xvfb-run xauth xwininfo \
            xprop import convert compare qpdf; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh test installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bindorel-package-XXXXXX")
installed_here=0
cleanup() {
  if [ "$installed_here" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq bindorel >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# ---- The package ---------------------------------------------------------------------------------
step "cpack -G DEB"
arch=$(dpkg --print-architecture)
if ! (cd "$build_dir" && "$cpack" -G DEB -B "$work/packages") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
deb="$work/packages/bindorel_${version}_${arch}.deb"
[ -f "$deb" ] || fail "expected $(basename "$deb"), got: $(ls "$work/packages")"

step "control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = bindorel ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is $(field Architecture)"
depends=$(field Depends)
dependency_names=$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/^ +//; s/ +$//')
# What a fresh machine installs to run the programs (scripts/packages.txt), the package must bring
# too: from the shared libraries (dpkg-shlibdeps) or as declared in cmake/Packaging.cmake.
runtime_line=$(grep -E '^runtime:' "$packages_list") || fail "$packages_list has no runtime group"
read -r -a runtime_packages <<<"${runtime_line#runtime:}"
for name in libc6 libstdc++6 "${runtime_packages[@]}"; do
  grep -qx -- "$name" <<<"$dependency_names" || fail "Depends lacks $name: $depends"
done
echo "Depends: $depends"

step "files"
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' | grep -v '/$' || true)
expected=(
  usr/bin/bindorel
  usr/bin/bindorel-cli
  usr/share/applications/bindorel.desktop
  usr/share/metainfo/example.morvelan.Bindorel.metainfo.xml
  usr/share/bindorel/assets/bindorel.ico
  usr/share/bindorel/assets/bindorel.png
  usr/share/icons/hicolor/scalable/apps/bindorel.svg
  usr/share/doc/bindorel/copyright
  usr/share/doc/bindorel/changelog.gz
  usr/share/bash-completion/completions/bindorel-cli
  usr/share/zsh/vendor-completions/_bindorel-cli
)
for page in bindorel bindorel-cli; do
  expected+=("usr/share/man/man1/$page.1.gz" "usr/share/man/de/man1/$page.1.gz")
done
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/bindorel.png")
done
for path in "${expected[@]}"; do
  grep -qx -- "$path" <<<"$files" || fail "the package lacks /$path"
done
outside=$(grep -v '^usr/' <<<"$files" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
grep -q '^usr/local/' <<<"$files" && fail "files under /usr/local"

# Debian's own checks of a package: policy, the copyright file and changelog, manual pages (rendered
# by man), binaries, desktop files. Errors and warnings are faults; the rest is shown.
step "lintian"
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian finds errors or warnings in $(basename "$deb")"; }
grep -v 'running with root privileges' "$work/lintian.log" || true

# ---- Install or unpack ---------------------------------------------------------------------------
unpacked="$work/root"
dpkg-deb -x "$deb" "$unpacked"
if [ "$(id -u)" = 0 ] && { [ -n "${CI:-}" ] || [ "${BINDOREL_PACKAGE_INSTALL:-}" = 1 ]; }; then
  step "apt-get install $(basename "$deb")"
  if ! dpkg-query -W -f='${Status}' bindorel 2>/dev/null | grep -q 'install ok installed'; then
    installed_here=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
  prefix=/usr
else
  step "apt-get install --simulate $(basename "$deb"), then use the unpacked files"
  if command -v apt-get >/dev/null; then
    apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
      { cat "$work/apt.log" >&2; fail "the package's dependencies cannot be met here"; }
    grep -q '^Inst bindorel ' "$work/apt.log" || { cat "$work/apt.log" >&2; fail "apt-get would not install bindorel"; }
  fi
  prefix="$unpacked/usr"
fi

step "desktop files as installed"
desktop-file-validate "$prefix/share/applications/bindorel.desktop" | grep -E 'error:|warning:|hint:' &&
  fail "the installed desktop entry does not validate"
# The metainfo together with what it refers to: the desktop entry it launches and the icon.
appstreamcli validate-tree --no-net "$unpacked" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "the installed metainfo does not validate with its desktop entry"; }

# ---- bindorel-cli --------------------------------------------------------------------------------
step "bindorel-cli"
cli_version=$("$prefix/bin/bindorel-cli" --version)
[ "$cli_version" = "bindorel-cli $version" ] || fail "--version says: $cli_version"
mkdir -p "$work/input"
"$make_pdf" "$work/input/Heft.pdf" 6
"$prefix/bin/bindorel-cli" --quiet "$work/input/Heft.pdf" || fail "bindorel-cli refused a 6-page PDF"
pages=$(qpdf --show-npages "$work/input/Heft-druckbogen.pdf")
[ "$pages" = 4 ] || fail "Heft-druckbogen.pdf has $pages pages, not 4"

# ---- The window ----------------------------------------------------------------------------------
# Runs the window program in a virtual X server and leaves the results in the folder $2.
run_window() {
  xvfb-run -a -s "-screen 0 1600x1000x24" bash "$window_check" "$1" "$2" >"$2.log" 2>&1 ||
    { cat "$2.log" >&2; fail "the window of $1 did not come up"; }
}

# Finds the logo square (the header's dark green #17352b, at the top left) and counts, inside its
# rounded border, the light pixels of the logo and the pixels of the marker colour #ff00ff.
logo_pixels() {
  convert "$1" -crop 80x120+0+0 +repage -alpha off -depth 8 txt:- | awk '
    match($0, /\([0-9]+,[0-9]+,[0-9]+/) {
      split($1, xy, /[,:]/); x = xy[1] + 0; y = xy[2] + 0
      split(substr($0, RSTART + 1, RLENGTH - 1), rgb, ",")
      r = rgb[1] + 0; g = rgb[2] + 0; b = rgb[3] + 0
      colour[x, y] = r " " g " " b
      if ((r - 23) ^ 2 + (g - 53) ^ 2 + (b - 43) ^ 2 < 400) { row[y]++; col[x]++ }
    }
    END {
      # The square is where whole rows and columns are dark; text strokes never are.
      top = -1; for (y = 0; y < 120; y++) if (row[y] >= 25) { if (top < 0) top = y; bottom = y }
      left = -1; for (x = 0; x < 80; x++) if (col[x] >= 25) { if (left < 0) left = x; right = x }
      if (top < 0 || left < 0) { print "none"; exit }
      light = 0; marker = 0; inner = 0
      for (y = top + 10; y <= bottom - 10; y++) for (x = left + 10; x <= right - 10; x++) {
        split(colour[x, y], c, " "); inner++
        if (c[1] > 180 && c[2] > 180 && c[3] > 180) light++
        if (c[1] > 200 && c[2] < 60 && c[3] > 200) marker++
      }
      printf "%dx%d light=%d marker=%d inner=%d\n", right - left + 1, bottom - top + 1, light, marker, inner
    }'
}

step "bindorel as installed"
run_window "$prefix/bin/bindorel" "$work/window"
read -r width height < <(awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }' "$work/window/xwininfo.txt")
[ "$width" -ge 1080 ] && [ "$height" -ge 720 ] || fail "the window is ${width}x${height}, below 1080x720"
# The desktop entry ties the window to its menu entry by its class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/bindorel.desktop")
grep -q "\"$wm_class\"\$" "$work/window/wm_class.txt" ||
  fail "the window's class ($(cat "$work/window/wm_class.txt")) is not StartupWMClass=$wm_class"
grep -qE '_NET_WM_ICON = [0-9]+, [0-9]+, ' "$work/window/icon.txt" || fail "the window has no icon"
logo=$(logo_pixels "$work/window/window.png")
echo "logo square: $logo"
[ "$logo" != none ] || fail "no dark green logo square in the header"
light=$(sed -E 's/.*light=([0-9]+).*/\1/' <<<"$logo")
inner=$(sed -E 's/.*inner=([0-9]+).*/\1/' <<<"$logo")
[ "$light" -ge $((inner / 10)) ] || fail "the logo square is plain: the logo was not shown ($logo)"

# The source tree is a fallback for the data folder, so a logo alone does not show where it came
# from. Marker images in the unpacked data folder must be what the unpacked program shows.
step "bindorel with marker images in its installed data folder"
assets="$unpacked/usr/share/bindorel/assets"
convert -size 38x38 xc:'#ff00ff' "png:$assets/bindorel.png"
convert -size 32x32 xc:'#ff00ff' "ico:$assets/bindorel.ico"
run_window "$unpacked/usr/bin/bindorel" "$work/marked"
logo=$(logo_pixels "$work/marked/window.png")
echo "logo square: $logo"
marker=$(sed -E 's/.*marker=([0-9]+).*/\1/' <<<"$logo")
inner=$(sed -E 's/.*inner=([0-9]+).*/\1/' <<<"$logo")
[ "$logo" != none ] && [ "$marker" -ge $((inner * 9 / 10)) ] ||
  fail "the header does not show the logo of $assets ($logo)"
# 0xffff00ff: opaque magenta in the ARGB words of _NET_WM_ICON.
grep -q '4294902015' "$work/marked/icon.txt" || fail "the window icon is not the one in $assets"

echo "OK: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"
