#!/usr/bin/env bash
# The real program on a private Xvfb display (run on purpose, not by the test command):
#   - start-up: from launch until the window shows the title (it is drawn before the
#     window is mapped, so the mapping is the moment), with an existing TAV.ini;
#   - the tunes: how long after the very first launch their samples are ready (they are
#     rendered once in the background), then the idle CPU of the title with its tune
#     playing ("music"), beside the same title with the tunes off (the reference) and
#     with nothing playing for some seconds ("silence", when the audio device should
#     be closed: whether its thread is there is shown too);
#   - idle CPU over 10 s in each waiting state: the aim (a free game, the ball handed
#     to the player), the host lobby, the client lobby waiting for START (relayd on
#     port 7000 as the server), and a barrier nobody else reaches, with the tunes off;
#   - the roll: the time from one picture of a thrown ball to the next (strace times
#     the main thread's sleeps, which end each picture), median and mean;
#   - the program's peak resident memory in those runs.
# CPU time is read from /proc/PID/stat (user + system) before and after the 10 s.
# usage: bench/desktop.sh [build folder]     (default build; needs Xvfb, xdotool, import;
#        strace for the roll figure)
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

audio_open() {   # whether the audio device is open: SDL's audio thread is there
  if grep -qs SDLAudio /proc/"$gpid"/task/*/comm; then echo open; else echo closed; fi
}

# A first run makes TAV.ini (the two questions answered); EXIT saves it. Its tunes are
# rendered into the cache folder in the background meanwhile.
t0=$(date +%s.%N)
launch
answer_box "注意" && answer_box "ファイル関連エラー" && wait_title 30 || { echo "the first run failed"; exit 1; }
for _ in $(seq 600); do
  [ "$(find "$work/home/.cache/tarvelo/tunes" -name '*.wav' 2>/dev/null | wc -l)" -ge 2 ] && break
  sleep 0.1
done
t1=$(date +%s.%N)
echo "first run: both tunes rendered to samples $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }') s after launch (in the background); peak RSS $(peak_mib) MiB"
click_at 450 404
for _ in $(seq 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
gpid=

# Start-up: the launch until the window is mapped; the median of five starts. The
# last one stays for the tune's measurement.
startups=()
for run in 1 2 3 4 5; do
  [ -n "$gpid" ] && stop
  t0=$(date +%s.%N)
  launch
  until xdotool search --onlyvisible --name '^Tarvelo$' >/dev/null 2>&1; do sleep 0.005; done
  t1=$(date +%s.%N)
  startups+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
done
wait_title 10 || exit 1
park
echo "start-up to the visible title: median $(printf '%s\n' "${startups[@]}" | sort -n | sed -n 3p) s of ${startups[*]} (the design waits 2 s of it)"
sleep 2
echo "idle CPU, title with its tune playing (music): $(idle_cpu) % of a core; audio device $(audio_open); peak RSS $(peak_mib) MiB"
stop

# From here on the tunes are off (TAV.ini line 4, MidiOn).
sed -i '4s/.*/ 0 \r/' "$work/game/TAV.ini"
launch
wait_title 30 || exit 1
park
sleep 2
echo "idle CPU, title (tunes off, the reference): $(idle_cpu) % of a core"
sleep 2
echo "idle CPU, title with nothing playing for 6 s (silence): $(idle_cpu) % of a core; audio device $(audio_open)"
click_at 450 131; sleep 1.5; click_at 445 45; sleep 1; click_at 390 405
park
for _ in $(seq 300); do
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" != 2 ] && break
  sleep 0.2
done
sleep 1
echo "idle CPU, aiming (the ball handed over): $(idle_cpu) % of a core; audio device $(audio_open)"

# The throw, timed: a drag up the lane with the middle button (no hook).
if command -v strace >/dev/null; then
  strace -tt -T -e trace=nanosleep,clock_nanosleep -o "$work/sleeps.txt" -p "$gpid" 2>/dev/null &
  tracer=$!
  sleep 1
  eval "$(xdotool getmouselocation --shell)"
  bx=$X; by=$Y
  xdotool mousedown 2
  for step in 1 2 3 4; do xdotool mousemove --sync "$bx" $((by - 5 * step)); sleep 0.05; done
  xdotool mouseup 2
  xdotool mousemove --sync "$bx" $((cy + 350))
  sleep 5
  kill "$tracer" 2>/dev/null; wait "$tracer" 2>/dev/null
  python3 - "$work/sleeps.txt" <<'PY'
import re, statistics, sys
# Each picture of the roll ends with a sleep of at most one frame (38 ms); a picture
# lasts from one such sleep's end to the next one's.
ends = []
for line in open(sys.argv[1]):
    m = re.match(r'(\d+):(\d+):([\d.]+) \w*nanosleep\(.*tv_sec=0, tv_nsec=(\d+)\}.*<([\d.]+)>', line)
    if not m:
        continue
    start = int(m[1]) * 3600 + int(m[2]) * 60 + float(m[3])
    ends.append((start + float(m[5]), int(m[4]) <= 38_500_000))
runs, run = [], []
for (t, short), prev in zip(ends[1:], ends):
    gap = (t - prev[0]) * 1000
    if short and prev[1] and 20 < gap < 80:
        run.append(gap)
    else:
        if run: runs.append(run)
        run = []
if run: runs.append(run)
if not runs:
    print("roll: no pictures were timed"); sys.exit()
frames = max(runs, key=len)
print(f"roll: {len(frames) + 1} pictures, one every {statistics.median(frames):.2f} ms (median), "
      f"{statistics.mean(frames):.2f} ms (mean); the design's frame is 38 ms")
PY
fi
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
