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
  emscripten chromium fluidsynth vorbis-tools fonttools python3-brotli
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

# Node.js and npm drive the web page's tests in Chromium; a machine that has them from
# elsewhere keeps its own.
if ! command -v npm >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
# The tests' npm packages, exactly as locked (no browser is downloaded: the tests use
# the system Chromium).
web_tests=$(cd "$(dirname "$0")/../tests/web" && pwd)
if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
   ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.tarvelo-lock"; then
  (cd "$web_tests" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error &&
   cp package-lock.json node_modules/.tarvelo-lock)
fi
