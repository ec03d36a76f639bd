#!/usr/bin/env bash
# The real program on a private Xvfb display (run on purpose, not by the test command):
#   - start-up: from launch to the title on the screen, with an existing TAV.ini;
#   - idle CPU over 10 s in each waiting state: the title, the aim (a free game, the
#     ball handed to the player), the host lobby, the client lobby waiting for START
#     (relayd on port 7000 as the server), and a barrier nobody else reaches. The
#     title is measured with its tune playing and without; the other states with the
#     MIDI switch off, so that the figure is the game's own and not the software
#     synthesizer's (which plays the tunes on a thread of its own);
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
chmod 700 "$work/home"
cp "$build/game/tarvelo" "$work/game/"
for d in sheets Tav_Wave tav_midi tav_HELP; do ln -s "$(cd "$build/game/$d" && pwd)" "$work/game/$d"; done
xpid= gpid= rpid= peer=
cleanup() {
  for p in $gpid $rpid $peer $xpid; do kill -9 "$p" 2>/dev/null; done
  wait 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=../tests/smoke/xvfb_session.sh
source tests/smoke/xvfb_session.sh
start_display || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=$display HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$gpid/stat"; }
idle_cpu() {   # percent of one core over $seconds
  local a b
  a=$(cpu_ticks); sleep "$seconds"; b=$(cpu_ticks)
  awk -v d=$((b - a)) -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / t / s }'
}
peak_mib() { awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$gpid/status"; }
launch() {
  "$work/game/tarvelo" >>"$work/program.log" 2>&1 &
  gpid=$!
}
stop() { kill -9 "$gpid" 2>/dev/null; wait "$gpid" 2>/dev/null; gpid=; }
park() { xdotool mousemove --sync 2 2; }

# A first run makes TAV.ini (the two questions answered); EXIT saves it.
launch
answer_box "注意" && answer_box "ファイル関連エラー" && wait_title 30 || { echo "the first run failed"; exit 1; }
click_at 450 404
for _ in $(seq 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
gpid=

# Start-up: the launch until the canvas shows the title (screens read every ~0.1 s);
# the median of five starts. The last one stays for the idle measurements.
startups=()
for run in 1 2 3 4 5; do
  [ -n "$gpid" ] && stop
  t0=$(date +%s.%N)
  launch
  find_window Tarvelo 30 >/dev/null || { echo "no window"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$(find_window Tarvelo 5)")"
  cx=$((X + 21)); cy=$((Y + 26))
  until shot title && [ "$(lit_share title)" -ge 30 ]; do sleep 0.02; done
  t1=$(date +%s.%N)
  startups+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }')")
done
park
echo "start-up to the visible title: median $(printf '%s\n' "${startups[@]}" | sort -n | sed -n 3p) s of ${startups[*]} (the design waits 2 s of it)"
sleep 2
echo "idle CPU, title with its tune playing: $(idle_cpu) % of a core"
stop

# From here on the tunes are off (TAV.ini line 4, MidiOn).
sed -i '4s/.*/ 0 \r/' "$work/game/TAV.ini"
launch
wait_title 30 || exit 1
park
sleep 2
echo "idle CPU, title (tunes off): $(idle_cpu) % of a core"
click_at 450 131; sleep 1.5; click_at 445 45; sleep 1; click_at 390 405
park
for _ in $(seq 300); do
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" != 2 ] && break
  sleep 0.2
done
sleep 1
echo "idle CPU, aiming (the ball handed over): $(idle_cpu) % of a core"
echo "peak RSS of the program so far: $(peak_mib) MiB"
stop

launch
wait_title 30 || exit 1
click_at 450 248
sleep 3
echo "idle CPU, host lobby: $(idle_cpu) % of a core"
stop

"$build/tools/relayd" --port 7000 >"$work/relayd.log" 2>&1 &
rpid=$!
sleep 0.5
launch
wait_title 30 || exit 1
click_at 450 287
sleep 2
xdotool windowfocus --sync "$(find_window Tarvelo 5)"
xdotool key ctrl+a
xdotool type --delay 50 127.0.0.1
sleep 0.3
xdotool key Return
sleep 3
echo "idle CPU, client lobby waiting for START: $(idle_cpu) % of a core"
# Another player joins and starts; he never reaches the first barrier.
python3 - <<'PY' &
import socket, time
s = socket.create_connection(("127.0.0.1", 7000))
s.sendall("USER ＨＯＳＴ 1\r\n\r\nSTART\r\n\r\n".encode("cp932"))
time.sleep(600)
PY
peer=$!
sleep 5
grep -q "TMP=準備待ち" "$work/relayd.log" || echo "(the game did not reach the barrier: $(tail -2 "$work/relayd.log"))"
echo "idle CPU, barrier nobody else reaches: $(idle_cpu) % of a core"
echo "peak RSS of the program so far: $(peak_mib) MiB"
