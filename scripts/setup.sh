#!/usr/bin/env bash
# Installs the Debian packages the game, its generators and its tests need, when missing
# (and those that make and check the game's own Debian packages: dpkg-dev's dpkg-shlibdeps
# and file for CPack, lintian, appstream, desktop-file-utils).
set -euo pipefail
packages=(
  g++ cmake pkg-config
  qt6-base-dev libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont fonts-ipafont-gothic espeak-ng
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xdotool imagemagick x11-utils xauth python3
  qt6-qpa-plugins
  dpkg-dev file lintian appstream desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
