#!/usr/bin/env bash
# Installs the Debian packages of the given groups (see packages.txt) that are not installed yet.
# Usage: scripts/setup.sh GROUP...   e.g. scripts/setup.sh build runtime test
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wanted=()
for group in "$@"; do
  line=$(grep -E "^${group}:" "$here/packages.txt" || true)
  if [ -z "$line" ]; then
    echo "setup: unknown package group '$group'" >&2
    exit 2
  fi
  read -r -a pkgs <<<"${line#*:}"
  wanted+=("${pkgs[@]}")
done

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "setup: missing packages (${missing[*]}); run as root or install sudo" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
