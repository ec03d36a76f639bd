#!/usr/bin/env bash
# make_packages.sh [output folder]
#
# Builds the game and relayd for installing, in build-deb/, with the distribution's
# hardening flags (dpkg-buildflags) and without the tests, and makes the two Debian
# packages in the output folder (packages/ unless told):
#   tarvelo_<version>_<arch>.deb          the game
#   tarvelo-relayd_<version>_<arch>.deb   the relay server and its systemd service
# Install them with apt-get install ./packages/tarvelo_<version>_<arch>.deb (as root).
# With --screenshots, also takes the store metadata's screenshots under Xvfb into
# <output folder>/screenshots/, to be published under the game's web address.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=0
if [ "${1:-}" = --screenshots ]; then shots=1; shift; fi
out=${1:-packages}
bash scripts/setup.sh

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELO_BUILD_TESTS=OFF -DTARVELO_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-deb -j"$(nproc)"
if [ "$shots" = 1 ]; then
  cmake --build build-deb --target screenshots
  mkdir -p "$out/screenshots"
  cp build-deb/screenshots/*.png "$out/screenshots/"
fi
cpack --config build-deb/CPackConfig.cmake -B "$out" >/dev/null
rm -rf "$out/_CPack_Packages"
ls -l "$out"/*.deb
