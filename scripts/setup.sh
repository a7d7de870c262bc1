#!/bin/bash
# Installs the Debian packages that the build and the tests need. Idempotent: when everything
# is installed already it prints nothing and changes nothing.
set -euo pipefail

packages=(
  cmake make
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  googletest
  wine wine32:i386 wine64
  # Wine's own metric-compatible MS Sans Serif, Tahoma and Marlett: a recommended package, so
  # --no-install-recommends would leave the dialogs in a wider stand-in font.
  fonts-wine
  xvfb xdotool x11-utils imagemagick
  procps
)

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "setup.sh: not root and no sudo; cannot install packages" >&2
  exit 1
fi

need_i386=0
if [ "$(dpkg --print-architecture)" != i386 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=1
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ "$need_i386" -eq 0 ] && [ ${#missing[@]} -eq 0 ] && exit 0

echo "setup.sh: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if [ "$need_i386" -eq 1 ]; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
