#!/usr/bin/env bash
# Installs everything the tool needs to build, run and be tested on Debian 12 (run as root).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache git python3
  qt6-base-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev libxkbcommon-dev
  qcoro-qt6-dev libserialport-dev libzip-dev libfontconfig-dev libudev-dev
  fonts-noto-cjk python3-fonttools avrdude dfu-util qt6-translations-l10n
  xvfb xauth
  desktop-file-utils appstream
  poppler-utils
  dpkg-dev fakeroot lintian groff file bash-completion weston qt6-wayland
  clang-14 libclang-rt-14-dev
  stress-ng
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
