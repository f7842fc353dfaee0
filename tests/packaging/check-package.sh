#!/usr/bin/env bash
# Builds the Debian package of a configured and built folder and checks it as a user would meet it:
# its name, fields and files; what lintian says of it; that a second build of the same commit gives
# the same bytes; that it installs (apt-get as root in CI, or
# BINDOREL_PACKAGE_INSTALL=1) or at least unpacks and resolves; that the installed bindorel-cli makes
# a booklet; and that the installed bindorel answers --help without a display and opens its window,
# with the logo and icon from the installed data folder, also without the files of qt6-qpa-plugins.
set -euo pipefail

while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build_dir=$2 ;;
    --cpack) cpack=$2 ;;
    --version) version=$2 ;;
    --make-pdf) make_pdf=$2 ;;
    --window-check) window_check=$2 ;;
    --packages-list) packages_list=$2 ;;
    --source-dir) source_dir=$2 ;;
    *) echo "check-package: unknown argument $1" >&2; exit 2 ;;
  esac
  shift 2
done

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

for tool in dpkg dpkg-deb dpkg-shlibdeps git desktop-file-validate appstreamcli lintian xvfb-run xauth xwininfo \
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
recommends=$(field Recommends)
names_in() { tr ',|' '\n\n' <<<"$1" | sed -E 's/\(.*\)//; s/^ +//; s/ +$//'; }
dependency_names=$(names_in "$depends")
recommended_names=$(names_in "$recommends")
# What a fresh machine installs to run the programs (scripts/packages.txt), the package must bring
# too: from the shared libraries (dpkg-shlibdeps), or as recommended in cmake/Packaging.cmake.
runtime_line=$(grep -E '^runtime:' "$packages_list") || fail "$packages_list has no runtime group"
read -r -a runtime_packages <<<"${runtime_line#runtime:}"
for name in libc6 libstdc++6 "${runtime_packages[@]}"; do
  grep -qx -- "$name" <<<"$dependency_names"$'\n'"$recommended_names" || fail "neither Depends nor Recommends has $name"
done
# Computed, not listed by hand: every dependency is a shared library the programs link.
non_libraries=$(grep -vE '^lib' <<<"$dependency_names" || true)
[ -z "$non_libraries" ] || fail "Depends names more than the linked libraries: $non_libraries"
for name in qt6-translations-l10n cups-daemon cups-client; do
  grep -qx -- "$name" <<<"$recommended_names" || fail "Recommends lacks $name: $recommends"
done
echo "Depends: $depends"
echo "Recommends: $recommends"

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
# The screenshots the metainfo names.
while read -r name; do
  expected+=("usr/share/doc/bindorel/screenshots/$name")
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/metainfo/example.morvelan.Bindorel.metainfo.xml |
         grep -oE 'screenshots/[^<]+</image>' | sed -E 's|screenshots/||; s|</image>||')
for path in "${expected[@]}"; do
  grep -qx -- "$path" <<<"$files" || fail "the package lacks /$path"
done
outside=$(grep -v '^usr/' <<<"$files" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
grep -q '^usr/local/' <<<"$files" && fail "files under /usr/local"

# Debian's own checks of a package: policy, the copyright file and changelog, manual pages (rendered
# by man), binaries, desktop files. Errors and warnings are faults, and so are the infos that the
# binaries lack hardening or carry sections a Debian package strips; the rest is shown.
step "lintian --pedantic"
lintian --pedantic --fail-on error,warning --display-info "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian finds errors or warnings in $(basename "$deb")"; }
grep -v 'running with root privileges' "$work/lintian.log" || true
if grep -E 'hardening-|binary-has-unneeded-section' "$work/lintian.log"; then
  fail "the binaries are not built or stripped as Debian builds them"
fi

# The same commit gives the same package, however the files' dates in the build folder stand: every
# file carries the commit's date (SOURCE_DATE_EPOCH when set).
step "reproducible"
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}
expected_date=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M')
dates=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv | awk '{ print $4, $5 }' | sort -u)
[ "$dates" = "$expected_date" ] || fail "the files' dates are [$(tr '\n' ' ' <<<"$dates")], not the commit's $expected_date"
# As a rebuild leaves them: the built files newer than before.
touch "$build_dir/bindorel" "$build_dir/bindorel-cli" "$build_dir"/man/*.1.gz "$build_dir"/man/de/*.1.gz
if ! (cd "$build_dir" && "$cpack" -G DEB -B "$work/again") >"$work/cpack-again.log" 2>&1; then
  cat "$work/cpack-again.log" >&2
  fail "the second cpack failed"
fi
cmp "$deb" "$work/again/$(basename "$deb")" || fail "a second build of the same commit gives another package"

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

# A file manager hands files over as URLs, and offers the program for PDFs.
grep -qx 'Exec=bindorel %U' "$prefix/share/applications/bindorel.desktop" || fail "the desktop entry passes no files"
grep -qx 'MimeType=application/pdf;' "$prefix/share/applications/bindorel.desktop" || fail "the desktop entry claims no PDFs"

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
# Runs the window program $1 in a virtual X server with the arguments after $2 and leaves the results
# in the folder $2.
run_window() {
  xvfb-run -a -s "-screen 0 1600x1000x24" bash "$window_check" "$@" >"$2.log" 2>&1 ||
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

# Without any display: the answer comes before Qt would look for one.
step "bindorel --help and --version"
window_version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/bindorel" --version) ||
  fail "bindorel --version failed"
[ "$window_version" = "bindorel $version" ] || fail "bindorel --version says: $window_version"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/bindorel" --help | grep '^Aufruf: bindorel ' >/dev/null ||
  fail "bindorel --help prints no synopsis"

# Started as a file manager starts it, with a URL: the window takes the file as its input and
# suggests the output beside it, which it notes in its settings as the folder to start dialogs in.
step "bindorel as installed, with a file:// URL"
mkdir -p "$work/mit Leerzeichen"
"$make_pdf" "$work/mit Leerzeichen/Heft.pdf" 6
run_window "$prefix/bin/bindorel" "$work/window" "file://${work// /%20}/mit%20Leerzeichen/Heft.pdf"
grep -qxF "last_output_dir=$work/mit Leerzeichen" "$work/window/home/.config/Morvelan/Bindorel.conf" ||
  fail "the window did not take the file it was started with: $(cat "$work/window/home/.config/Morvelan/Bindorel.conf" 2>&1)"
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

# The package does not depend on qt6-qpa-plugins: the window must come up with Qt's plugins but those
# of that package. A qt.conf beside the unpacked program points Qt at such a copy.
step "bindorel without the files of qt6-qpa-plugins"
qt_plugins=$(dirname "$(dpkg -L libqt6gui6 | grep '/platforms/libqxcb\.so$')")/..
qt_plugins=$(readlink -f "$qt_plugins")
cp -a "$qt_plugins" "$work/plugins"
removed=0
while read -r file; do
  case $file in
    "$qt_plugins"/*) [ -f "$file" ] && rm -f "$work/plugins/${file#"$qt_plugins"/}" && removed=$((removed + 1)) ;;
  esac
done < <(dpkg -L qt6-qpa-plugins 2>/dev/null || true)
printf '[Paths]\nPrefix=/usr\nPlugins=%s\n' "$work/plugins" >"$unpacked/usr/bin/qt.conf"
QT_DEBUG_PLUGINS=1 run_window "$unpacked/usr/bin/bindorel" "$work/no-qpa-plugins"
rm "$unpacked/usr/bin/qt.conf"
grep -q "$work/plugins/platforms" "$work/no-qpa-plugins/app.log" || fail "Qt did not load its plugins from the copy"
echo "left out $removed files of qt6-qpa-plugins"

echo "OK: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"
