#!/usr/bin/env bash
# run.sh TEST.js SITE RELAYD NETBOT: one test file of the web page under node's test runner.
set -uo pipefail
test_file=$1
site=$2
relayd=${3:-}
netbot=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
chromium=${TARVELO_CHROMIUM:-/usr/bin/chromium}
if [ ! -x "$chromium" ]; then
  echo "SKIP: no Chromium at $chromium (scripts/setup.sh installs it)"
  exit 77
fi
command -v node >/dev/null || { echo "FAIL: node is not installed (scripts/setup.sh installs it)"; exit 1; }
[ -d "$here/node_modules/puppeteer-core" ] || { echo "FAIL: run scripts/setup.sh (npm ci in tests/web)"; exit 1; }
[ -f "$site/tarvelo.wasm" ] || { echo "FAIL: no page in $site (scripts/web.sh build)"; exit 1; }
export TARVELO_SITE=$site TARVELO_RELAYD=$relayd TARVELO_NETBOT=$netbot TARVELO_CHROMIUM=$chromium
cd "$here" && exec node --test "$test_file"
