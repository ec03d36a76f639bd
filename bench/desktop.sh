#!/usr/bin/env bash
# The real program on a private Xvfb display (run on purpose, not by the test command):
#   - start-up: from launch to the title on the screen, with an existing TAV.ini;
#   - idle CPU over 10 s in each waiting state: the title, the aim (a free game, the
#     ball handed to the player), the host lobby, the client lobby waiting for START
#     (relayd on port 7000 as the server), and a barrier nobody else reaches;
#   - the program's peak resident memory in those runs.
# CPU time is read from /proc/PID/stat (user + system) before and after the 10 s.
# usage: bench/desktop.sh [build folder]     (default build; needs Xvfb, xdotool, import)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${IDLE_SECONDS:-10}
for tool in Xvfb xdotool import python3 xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done

work=$(mktemp -d /tmp/tarvelo-desktop-XXXXXX)
mkdir -p "$work/game" "$work/home"
cp "$build/game/tarvelo" "$work/game/"
for d in sheets Tav_Wave tav_midi tav_HELP; do ln -s "$(cd "$build/game/$d" && pwd)" "$work/game/$d"; done
xpid= gpid= rpid= ppid_=
cleanup() {
  for p in $gpid $rpid $ppid_ $xpid; do kill -9 "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
display=
for n in $(seq 71 99); do
  [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ] && { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$gpid/stat"; }
idle_cpu() {   # percent of one core over $seconds, two decimals
  local a b
  a=$(cpu_ticks); sleep "$seconds"; b=$(cpu_ticks)
  awk -v d=$((b - a)) -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / t / s }'
}
peak_mib() { awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$gpid/status"; }
lit() {   # percent of the canvas that is not black
  import -display "$display" -window root -depth 8 "ppm:$work/shot.ppm" 2>/dev/null
  python3 - "$work/shot.ppm" "$cx" "$cy" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
_, w, h, _, px = data.split(maxsplit=4)
w = int(w); x0, y0 = int(sys.argv[2]), int(sys.argv[3])
lit = total = 0
for y in range(y0, y0 + 428, 4):
    for x in range(x0, x0 + 598, 4):
        i = (y * w + x) * 3
        total += 1
        lit += px[i] > 24 or px[i + 1] > 24 or px[i + 2] > 24
print(int(100 * lit / total))
PY
}
window() { for _ in $(seq 300); do xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 | grep . && return 0; sleep 0.1; done; return 1; }
answer() { local id; id=$(window "$1") && xdotool windowfocus --sync "$id" key Return; sleep 0.5; }
click() { xdotool mousemove --sync $((cx + $1 - 5)) $((cy + $2)); sleep 0.2; xdotool mousemove --sync $((cx + $1)) $((cy + $2)); sleep 0.2; xdotool click 1; }
start() {
  local t0 t1
  t0=$(date +%s.%N)
  "$work/game/tarvelo" >>"$work/program.log" 2>&1 &
  gpid=$!
  if [ "${1:-}" = first ]; then answer "注意"; answer "ファイル関連エラー"; fi
  local id; id=$(window Tarvelo) || { echo "no window"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$id")"
  cx=$((X + 21)); cy=$((Y + 26))
  until [ "$(lit)" -ge 30 ]; do sleep 0.05; done
  t1=$(date +%s.%N)
  startup=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')
  xdotool mousemove --sync 2 2
}
stop() { kill -9 "$gpid" 2>/dev/null; wait "$gpid" 2>/dev/null; gpid=; }

# A first run makes TAV.ini (the two questions answered), EXIT saves it.
start first
click 450 404
for _ in $(seq 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
gpid=

start
echo "start-up to the visible title: ${startup} s (including the design's 2 s wait)"
echo "idle CPU, title: $(idle_cpu) % of a core"
click 450 131; sleep 1.5; click 445 45; sleep 1; click 390 405
xdotool mousemove --sync 2 2
for _ in $(seq 300); do
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" != 2 ] && break
  sleep 0.2
done
echo "idle CPU, aiming (the ball handed over): $(idle_cpu) % of a core"
echo "peak RSS of the program so far: $(peak_mib) MiB"
stop

start
click 450 248
sleep 2
echo "idle CPU, host lobby: $(idle_cpu) % of a core"
stop

"$build/tools/relayd" --port 7000 >"$work/relayd.log" 2>&1 &
rpid=$!
sleep 0.5
start
click 450 287
sleep 2
main=$(window Tarvelo)
xdotool windowfocus --sync "$main"
xdotool type --delay 50 127.0.0.1
sleep 0.3
click 390 405
sleep 2
echo "idle CPU, client lobby waiting for START: $(idle_cpu) % of a core"
# Another player joins and starts; he never reaches the first barrier.
python3 - <<'PY' &
import socket, time
s = socket.create_connection(("127.0.0.1", 7000))
s.sendall("USER ＨＯＳＴ 1\r\n\r\nSTART\r\n\r\n".encode("cp932"))
time.sleep(600)
PY
ppid_=$!
sleep 4
echo "idle CPU, barrier nobody else reaches: $(idle_cpu) % of a core"
echo "peak RSS of the program so far: $(peak_mib) MiB"
stop
