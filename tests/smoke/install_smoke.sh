#!/usr/bin/env bash
# install_smoke.sh <build folder>
#
# Installs the game into a scratch prefix and checks what lands there: the runnable
# folder under share/tarvelo, the program under libexec/tarvelo with links to it and
# the mark INSTALLED, the link bin/tarvelo, the desktop entry, the store metadata, the
# manual pages and the icons, and no TAV.ini. Then it starts the installed copy
# through bin/tarvelo as the user running the test, who may write its folder: the
# mark still sends TAV.ini to the user's data folder ($XDG_DATA_HOME/tarvelo), not
# beside the program. (A portable copy keeping it beside itself is what
# desktop_smoke.sh sees; the Debian package, run by a user who may not write its
# folder, is tests/package.)
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

work=$(mktemp -d /tmp/tarvelo-install-XXXXXX)
chmod 755 "$work"
prefix="$work/prefix"
xpid= gpid=
cleanup() {
  [ -n "$gpid" ] && kill -9 "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# 1. What the installation holds.
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(tail -3 "$work/install.log")"
data="$prefix/share/tarvelo"
program_dir="$prefix/libexec/tarvelo"
[ -L "$prefix/bin/tarvelo" ] || fail "bin/tarvelo is not a link"
[ "$(readlink -f "$prefix/bin/tarvelo")" = "$(readlink -f "$program_dir/tarvelo")" ] || fail "bin/tarvelo does not lead to the program"
[ -x "$program_dir/tarvelo" ] && [ ! -L "$program_dir/tarvelo" ] || fail "no program in libexec/tarvelo"
[ -f "$program_dir/INSTALLED" ] || fail "libexec/tarvelo is not marked INSTALLED"
for d in sheets Tav_Wave tav_midi tav_HELP; do
  [ -n "$(ls -A "$data/$d" 2>/dev/null)" ] || fail "share/tarvelo/$d is missing or empty"
  [ "$(readlink -f "$program_dir/$d")" = "$(readlink -f "$data/$d")" ] || fail "libexec/tarvelo/$d does not lead to share/tarvelo/$d"
done
[ -e "$data/TAV.ini" ] || [ -e "$program_dir/TAV.ini" ] && fail "a TAV.ini was installed"
desktop="$prefix/share/applications/org.tarvelo.Tarvelo.desktop"
grep -qx 'Exec=tarvelo' "$desktop" && grep -qx 'Icon=tarvelo' "$desktop" || fail "the desktop entry does not start tarvelo with its icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || fail "the desktop entry is not valid"; fi
[ -f "$prefix/share/metainfo/org.tarvelo.Tarvelo.metainfo.xml" ] || fail "no store metadata"
for page in man6/tarvelo.6.gz man8/relayd.8.gz; do
  gzip -t "$prefix/share/man/$page" 2>/dev/null || fail "no manual page share/man/$page"
done
[ -x "$prefix/sbin/relayd" ] || fail "no sbin/relayd"
grep -qx "ExecStart=$prefix/sbin/relayd --port 7000 --status-port 9107 \$RELAYD_OPTIONS" "$prefix/lib/systemd/system/tarvelo-relayd.service" ||
  fail "the relay's unit does not start $prefix/sbin/relayd"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify --man=no "$prefix/lib/systemd/system/tarvelo-relayd.service" >"$work/verify.log" 2>&1 ||
    fail "systemd-analyze verify: $(tail -3 "$work/verify.log")"
fi
for size in 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/tarvelo.png"
  python3 - "$icon" "$size" <<'PY' || fail "icon $icon is not a $size x $size PNG"
import struct, sys
data = open(sys.argv[1], 'rb').read(24)
assert data[:8] == b'\x89PNG\r\n\x1a\n'
w, h = struct.unpack('>II', data[16:24])
assert w == h == int(sys.argv[2])
PY
done
echo "installed: bin/tarvelo -> $(readlink "$prefix/bin/tarvelo"), runnable folder, desktop entry, metadata, manual pages, 5 icons, relayd and its unit"

# 2. The installed copy, run by the user running the test, who may write its folder.
for tool in Xvfb xdotool import python3 xdpyinfo; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
home="$work/home"
mkdir -p "$home/run"
chmod 700 "$home/run"
[ -w "$program_dir" ] || fail "the test's user cannot write the installed folder"
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"
start_display || skip "Xvfb did not start"
export DISPLAY=$display

env -u XAUTHORITY DISPLAY="$display" HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
  QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "$prefix/bin/tarvelo" >"$work/program.log" 2>&1 &
gpid=$!
answer_box "注意" || fail "no first-run notice: $(tail -3 "$work/program.log")"
answer_box "ファイル関連エラー" || fail "no question about a new file"
wait_title 30 || fail "the title did not show"
click_at 450 404
for _ in $(seq 150); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$gpid" 2>/dev/null && fail "EXIT did not end the program"
wait "$gpid"
gpid=
[ -e "$program_dir/TAV.ini" ] || [ -e "$data/TAV.ini" ] && fail "TAV.ini was written beside the installed program"
ini="$home/data/tarvelo/TAV.ini"
[ -f "$ini" ] || fail "no TAV.ini in the user's data folder"
[ "$(grep -c $'\r$' "$ini")" = 303 ] || fail "TAV.ini in the data folder is not whole"
[ "$(sed -n '1p' "$ini" | tr -d ' \r')" = 1 ] || fail "TAV.ini does not start with the speed setting"
echo "PASS: the installed copy keeps TAV.ini in \$XDG_DATA_HOME/tarvelo"
