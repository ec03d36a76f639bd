#!/usr/bin/env bash
# package_test.sh <build folder> <source folder>
#
# The Debian packages from end to end, on this machine (as root; anyone else skips):
#   1. cpack makes tarvelo and tarvelo-relayd from the build; their dependencies, the
#      desktop entry and the store metadata are checked (desktop-file-validate,
#      appstreamcli), lintian finds no errors or warnings, and the screenshots the
#      metadata names are taken.
#   2. tarvelo is installed with apt-get, started under Xvfb by the user nobody and by
#      root, each answering the first-run questions and leaving through EXIT: both keep
#      TAV.ini in their own data folder and nothing is written among the package's files.
#      It is purged, and every file and folder it brought is gone.
#   3. tarvelo-relayd is installed; its service is started (by systemd when the machine
#      runs it, else its ExecStart line by hand as an unprivileged user), a raw socket
#      joins it with a USER line and is greeted with NEW, the service stops cleanly, and
#      the package is purged without a trace, the service's links included.
# Whatever happens, the packages this run installed are purged on the way out; a run
# killed outright is cleaned up by the next one.
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; [ -s "${log:-/dev/null}" ] && tail -5 "$log"; exit 1; }

[ "$(id -u)" = 0 ] || skip "installing packages needs root (run ./test as root, as CI does)"
for tool in cpack dpkg-deb dpkg-query apt-get lintian appstreamcli desktop-file-validate Xvfb xdotool import \
            convert identify xdpyinfo python3 setpriv flock; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
packages=(tarvelo tarvelo-relayd)
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@"; }
present() { [ -n "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null | grep -v '^not-installed$')" ]; }

# One run at a time on a machine: two would install and purge the same packages.
exec 9>/run/lock/tarvelo-package-test.lock
flock -w 600 9 || fail "another run of this test has held its lock for ten minutes"
# What a run killed outright left installed, it noted here; anything else of these
# names belongs to the machine's owner and is not ours to purge.
ledger=/run/lock/tarvelo-package-test.installed
if [ -s "$ledger" ]; then
  echo "purging what an interrupted run left: $(cat "$ledger")"
  # shellcheck disable=SC2046
  apt_get purge $(cat "$ledger") >/dev/null 2>&1
fi
: >"$ledger"
for p in "${packages[@]}"; do
  present "$p" && fail "the package $p is installed on this machine; this test installs and purges its own: remove it first (apt-get purge $p)"
done

# Under the lock no other run is going: a scratch folder left here is a killed run's.
rm -rf /tmp/tarvelo-package-??????
work=$(mktemp -d /tmp/tarvelo-package-XXXXXX)
chmod 755 "$work"
log=$work/step.log
xpid= gpid= rpid=
cleanup() {
  for pid in "$gpid" "$rpid"; do [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; done
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  for p in "${packages[@]}"; do
    if present "$p" && grep -qx "$p" "$ledger" 2>/dev/null; then
      echo "purging $p"
      apt_get purge "$p" >/dev/null 2>&1 || echo "could not purge $p"
    fi
  done
  if ! present tarvelo && ! present tarvelo-relayd; then rm -f "$ledger"; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

install_deb() {
  echo "$1" >>"$ledger"
  apt_get install --no-install-recommends "$2" >"$log" 2>&1 || fail "apt-get install $2"
  present "$1" || fail "$1 is not installed after apt-get install"
  dpkg-query -L "$1" >"$work/$1.files"
}
# Purges the package and checks that each path it brought is gone, but for folders
# that other packages share.
purge_deb() {
  apt_get purge "$1" >"$log" 2>&1 || fail "apt-get purge $1"
  present "$1" && fail "$1 is still known to dpkg after the purge"
  local left=() path
  while read -r path; do
    [ "$path" = "/." ] && continue
    if [ -e "$path" ] || [ -L "$path" ]; then
      [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
      left+=("$path")
    fi
  done <"$work/$1.files"
  [ ${#left[@]} = 0 ] || fail "the purge of $1 left behind: ${left[*]}"
  sed -i "/^$1\$/d" "$ledger"
  echo "purged $1: none of its $(wc -l <"$work/$1.files") paths is left"
}

# ---- 1. The packages and what they carry ----------------------------------------------------------

cpack --config "$build/CPackConfig.cmake" -B "$work/debs" >"$log" 2>&1 || fail "cpack"
chmod -R a+rX "$work/debs"
version=$("$build/game/tarvelo" --version | sed -n 's/^tarvelo //p')
[ -n "$version" ] || fail "tarvelo --version names no version"
arch=$(dpkg --print-architecture)
game_deb=$work/debs/tarvelo_${version}_$arch.deb
relay_deb=$work/debs/tarvelo-relayd_${version}_$arch.deb
[ -f "$game_deb" ] && [ -f "$relay_deb" ] || fail "cpack did not make both packages of version $version: $(ls "$work/debs")"

depends=$(dpkg-deb -f "$game_deb" Depends)
for need in libqt6widgets6 libqt6network6 libqt6gui6 qt6-qpa-plugins libsdl2-mixer-2.0-0 timgm6mb-soundfont \
            fonts-ipafont-gothic; do
  grep -qE "(^|, )$need( |,|$)" <<<"$depends" || fail "tarvelo does not depend on $need: $depends"
done
relay_depends=$(dpkg-deb -f "$relay_deb" Depends)
grep -q 'qt6\|sdl' <<<"$relay_depends" && fail "tarvelo-relayd depends on the desktop's libraries: $relay_depends"
echo "packages of version $version; tarvelo depends on: $depends"

tree=$work/tree
dpkg-deb -x "$game_deb" "$tree"
desktop-file-validate "$tree/usr/share/applications/org.tarvelo.Tarvelo.desktop" >"$log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$log")"
# appstreamcli fails on errors only: its warnings must not appear either. The tree's
# check also matches the metadata with the desktop entry and the icons.
metainfo=$tree/usr/share/metainfo/org.tarvelo.Tarvelo.metainfo.xml
for check in "validate --no-net $metainfo" "validate-tree --no-net $tree"; do
  # shellcheck disable=SC2086
  appstreamcli $check >"$log" 2>&1 || fail "appstreamcli $check"
  grep -E '^[EW]: ' "$log" && fail "appstreamcli $check: errors or warnings"
done
grep -q "release version=\"$version\"" "$metainfo" || fail "the store metadata has no release $version"
echo "desktop entry and store metadata valid"

# lintian, as a user without privileges (it does not want root).
mkdir -p "$work/lintian"
chown 65534:65534 "$work/lintian"
setpriv --reuid=65534 --regid=65534 --clear-groups -- env HOME="$work/lintian" TMPDIR="$work/lintian" \
  lintian --fail-on error,warning "$game_deb" "$relay_deb" >"$log" 2>&1
status=$?
cat "$log"
[ "$status" = 0 ] || fail "lintian reports errors or warnings"
echo "lintian: no errors or warnings"

bash "$src/packaging/screenshots.sh" "$build/game/tarvelo" "$build/game" "$work/shots" >"$log" 2>&1 ||
  fail "taking the screenshots"
for shot in title game; do
  grep -q "screenshots/$shot.png</image>" "$metainfo" || fail "the store metadata does not name $shot.png"
  [ "$(identify -format '%wx%h' "$work/shots/$shot.png" 2>/dev/null)" = 1280x960 ] || fail "$shot.png is not 1280 x 960"
done
echo "screenshots taken: title.png, game.png"

# ---- 2. The game, installed -------------------------------------------------------------------------

install_deb tarvelo "$game_deb"
[ "$(/usr/games/tarvelo --version)" = "tarvelo $version" ] || fail "the installed tarvelo --version"
/usr/games/tarvelo --help | grep -q '^usage: tarvelo' || fail "the installed tarvelo --help"
for f in /usr/share/man/man6/tarvelo.6.gz /usr/share/metainfo/org.tarvelo.Tarvelo.metainfo.xml \
         /usr/share/icons/hicolor/256x256/apps/tarvelo.png /usr/share/doc/tarvelo/copyright; do
  [ -f "$f" ] || fail "$f is not installed"
done
echo "tarvelo installed: $(wc -l <"$work/tarvelo.files") paths"

# shellcheck source=../smoke/xvfb_session.sh
source "$src/tests/smoke/xvfb_session.sh"
start_display || fail "Xvfb did not start"
export DISPLAY=$display
unset XAUTHORITY WAYLAND_DISPLAY
# Plays the installed game to the title and out through EXIT, as the user in $1 with
# the environment after it; the first run's two questions are answered OK.
play_installed() {
  local as=$1 home=$2
  shift 2
  mkdir -p "$home/run"
  chmod 700 "$home/run"
  if [ "$as" = nobody ]; then chown -R 65534:65534 "$home"; fi
  local run=()
  [ "$as" = nobody ] && run=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$display" HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb \
    SDL_AUDIODRIVER=dummy "$@" "${run[@]}" /usr/games/tarvelo >"$work/program.log" 2>&1 &
  gpid=$!
  log=$work/program.log
  answer_box "注意" || fail "$as: no first-run notice"
  answer_box "ファイル関連エラー" || fail "$as: no question about a new file"
  wait_title 30 || fail "$as: the title did not show"
  click_at 450 404
  for _ in $(seq 150); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$gpid" 2>/dev/null && fail "$as: EXIT did not end the program"
  wait "$gpid" || fail "$as: the program ended with status $?"
  gpid=
  log=$work/step.log
}
check_records() {
  [ -f "$1" ] || fail "$2: no TAV.ini in $1"
  [ "$(grep -c $'\r$' "$1")" = 303 ] || fail "$2: $1 is not whole"
}
play_installed nobody "$work/nobody" XDG_DATA_HOME="$work/nobody/data"
check_records "$work/nobody/data/tarvelo/TAV.ini" nobody
# Root may write the program's folder; the installation's mark still sends his records
# home ($HOME/.local/share when XDG_DATA_HOME is unset).
play_installed root "$work/root"
check_records "$work/root/.local/share/tarvelo/TAV.ini" root
find /usr/libexec/tarvelo /usr/share/tarvelo | sort >"$work/present"
sort "$work/tarvelo.files" | comm -23 "$work/present" - >"$work/strays"
[ -s "$work/strays" ] && fail "the game wrote among its installed files: $(cat "$work/strays")"
echo "PASS: the installed game shows its title; nobody's and root's TAV.ini are in their data folders"
kill "$xpid" 2>/dev/null
xpid=

purge_deb tarvelo

# ---- 3. The relay server and its service ----------------------------------------------------------

install_deb tarvelo-relayd "$relay_deb"
[ "$(/usr/sbin/relayd --version)" = "relayd (Tarvelo) $version" ] || fail "the installed relayd --version"
unit=/usr/lib/systemd/system/tarvelo-relayd.service
[ -f "$unit" ] || fail "no unit $unit"
for setting in DynamicUser=yes NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes PrivateTmp=yes; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify "$unit" >"$log" 2>&1 || fail "systemd-analyze verify: $(cat "$log")"
fi
exec_start=$(sed -n 's/^ExecStart=//p' "$unit" | grep . | tail -1)
read -r -a words <<<"$exec_start"
command=()
for w in "${words[@]}"; do [[ $w == \$* ]] || command+=("$w"); done   # $RELAYD_OPTIONS: empty here
port=7000
for ((i = 0; i < ${#command[@]} - 1; i++)); do [ "${command[i]}" = --port ] && port=${command[i + 1]}; done

# A raw player: connect, say who it is, and be greeted with NEW.
join() {
  python3 - "$1" <<'PY'
import socket, sys, time
s = socket.create_connection(('127.0.0.1', int(sys.argv[1])), timeout=5)
s.sendall(b'USER TESTER 0\r\n')
data, end = b'', time.time() + 5
while time.time() < end and b'NEW ' not in data:
    chunk = s.recv(4096)
    if not chunk:
        break
    data += chunk
lines = [l for l in data.decode('shift_jis', 'replace').split('\r\n') if l]
print(' | '.join(lines))
sys.exit(0 if any(l.startswith('NEW ') for l in lines) else 1)
PY
}

if [ -d /run/systemd/system ]; then
  systemctl start tarvelo-relayd || fail "systemctl start tarvelo-relayd"
  for _ in $(seq 50); do systemctl -q is-active tarvelo-relayd && break; sleep 0.1; done
  systemctl -q is-active tarvelo-relayd || fail "the service is not running"
  sleep 0.5
  greeting=$(join "$port") || fail "the relay on port $port did not greet a player with NEW: $greeting"
  systemctl stop tarvelo-relayd || fail "systemctl stop tarvelo-relayd"
  systemctl -q is-active tarvelo-relayd && fail "the service did not stop"
  echo "PASS: the service ran the relay on port $port, greeted a player ($greeting) and stopped"
else
  # No systemd here: its command by hand, as a user without privileges as the service's
  # own user would be. A port taken by something else on this machine is swapped for
  # one the system chooses.
  if ! python3 -c "import socket,sys; socket.create_server(('', int(sys.argv[1]))).close()" "$port" 2>/dev/null; then
    echo "port $port is in use on this machine: the relay gets one the system chooses"
    command+=(--port 0)
  fi
  for ((i = 0; i < ${#command[@]} - 1; i++)); do
    if [ "${command[i]}" = --status-port ] &&
      ! python3 -c "import socket,sys; socket.create_server(('127.0.0.1', int(sys.argv[1]))).close()" "${command[i + 1]}" 2>/dev/null; then
      echo "status port ${command[i + 1]} is in use on this machine: the relay gets one the system chooses"
      command[i + 1]=0
    fi
  done
  setpriv --reuid=65534 --regid=65534 --clear-groups --no-new-privs -- "${command[@]}" >"$work/relay.log" 2>&1 &
  rpid=$!
  log=$work/relay.log
  for _ in $(seq 100); do grep -q '^listening on port ' "$work/relay.log" && break; sleep 0.1; done
  port=$(sed -n 's/^listening on port \([0-9]*\).*/\1/p' "$work/relay.log" | head -1)
  [ -n "$port" ] || fail "the relay (${command[*]}) did not start listening"
  greeting=$(join "$port") || fail "the relay on port $port did not greet a player with NEW: $greeting"
  kill -TERM "$rpid"
  for _ in $(seq 50); do kill -0 "$rpid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$rpid" 2>/dev/null && fail "the relay did not stop on SIGTERM"
  wait "$rpid" || fail "the relay ended with status $? on SIGTERM"
  rpid=
  tail -1 "$work/relay.log" | grep -qx stopped || fail "the relay's log does not end with stopped"
  log=$work/step.log
  echo "PASS: the unit's command (${command[*]}) ran the relay on port $port, greeted a player ($greeting) and stopped"
fi

purge_deb tarvelo-relayd
leftovers=$(find /etc/systemd /var/lib/systemd/deb-systemd-helper-enabled /var/lib/systemd/deb-systemd-helper-masked \
  -name 'tarvelo-relayd*' 2>/dev/null)
[ -z "$leftovers" ] || fail "the service's links outlived the purge: $leftovers"
echo "PASS: both packages built, checked, installed, run and purged"
