#!/usr/bin/env bash
# The game in a web page.
#   scripts/web.sh build    builds the page into build-web/site/
#   scripts/web.sh serve    builds it and serves it on this machine until stopped,
#                           printing the page's address on a line of its own
# The page's pictures, sounds and tunes come from the desktop build's generators
# (build/game/), so the desktop assets are built first. Serving uses relayd when it can
# serve pages (then the page and the matches share one port, 7000 unless
# TARVELO_WEB_PORT says otherwise); else a plain static server on port 8000.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-build}
export NODE_PATH=/usr/share/nodejs   # emscripten's optimiser finds acorn there
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target game_assets relayd >/dev/null
  if [ ! -f build-web/CMakeCache.txt ]; then
    emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
      -DTARVELO_NATIVE_GAME_DIR="$PWD/build/game" >/dev/null
  fi
  cmake --build build-web -j"$(nproc)" --target tarvelo_site >/dev/null
}

relayd_serves_pages() {
  [ -x build/tools/relayd ] && build/tools/relayd --help 2>&1 | grep -q -- '--web-root'
}

case "$what" in
  build)
    build
    echo "The page is in build-web/site/"
    ;;
  serve)
    build
    site=$PWD/build-web/site
    if relayd_serves_pages; then
      port=${TARVELO_WEB_PORT:-7000}
      echo "Serving the page and the matches with relayd (players join with the address 127.0.0.1:$port)"
      echo "http://127.0.0.1:$port/"
      exec build/tools/relayd --port "$port" --web-root "$site"
    fi
    port=${TARVELO_WEB_PORT:-8000}
    echo "Serving the page (network play needs relayd with page serving)"
    echo "http://127.0.0.1:$port/"
    exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1
    ;;
  *)
    echo "usage: scripts/web.sh build|serve" >&2
    exit 2
    ;;
esac
