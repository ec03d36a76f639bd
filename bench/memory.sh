#!/usr/bin/env bash
# Peak resident memory (run on purpose, not by the test command):
#   - a whole headless game (three COM seats, real sheets, everything drawn), after one
#     game and after a hundred in a row: the two must be about the same;
#   - relayd serving three players through a whole match's lines (ten frames of
#     barriers and BALL lines for three throwers) and a thousand chat lines.
# usage: bench/memory.sh [build folder]      (default build; needs bench_whole_game and relayd)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export TARVELO_GAME_DIR="$build/game" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

peak_kib() {   # the peak resident memory of a command, in KiB
  local out
  out=$(mktemp)
  /usr/bin/time -f %M -o "$out" "$@" >/dev/null
  tail -1 "$out"
  rm -f "$out"
}
one=$(peak_kib "$build/bench/bench_whole_game" --benchmark_filter='BM_WholeGame/one')
hundred=$(peak_kib "$build/bench/bench_whole_game" --benchmark_filter='BM_WholeGame/hundred')
echo "headless whole game: peak RSS $((one / 1024)) MiB after 1 game, $((hundred / 1024)) MiB after 100 games"

"$build/tools/relayd" --port 0 >"$build/relayd-memory.log" 2>&1 &
relay=$!
trap 'kill $relay 2>/dev/null || true' EXIT
port=
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on port //p' "$build/relayd-memory.log")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "relayd did not start"; exit 1; }
python3 - "$port" <<'PY'
import socket, sys
port = int(sys.argv[1])
players = []
for n in range(3):
    s = socket.create_connection(("127.0.0.1", port))
    players.append([s, b""])

def lines(p):
    """Waits for at least one complete line of player p and returns them all."""
    s, buf = p
    while b"\r\n" not in buf:
        chunk = s.recv(65536)
        if not chunk:
            raise SystemExit("relayd closed a player")
        buf += chunk
    *done, rest = buf.split(b"\r\n")
    p[1] = rest
    return [d.decode("cp932") for d in done]

def send(p, text):
    p[0].sendall(text.encode("cp932") + b"\r\n\r\n")

def wait_for(p, text):
    while text not in lines(p):
        pass

for n, p in enumerate(players):
    wait_for(p, "NEW %d" % (n + 1))
    send(p, "USER ＰＬＡＹＥＲ%d %d" % (n + 1, n))
    send(p, "SAY ＰＬＡＹＥＲ%d よろしく %d" % (n + 1, n))
for frame in range(10):
    for thrower in range(3):
        for ball in range(2):
            for phase in ("準備待ち", "投球情報"):
                if phase == "投球情報":
                    send(players[thrower], "BALL 4354004413000071")
                for p in players:
                    send(p, "COM " + phase)
                for p in players:
                    wait_for(p, "OK " + phase)
for i in range(1000):
    send(players[i % 3], "SAY ＰＬＡＹＥＲ ｃｈａｔ%d 0" % i)
for p in players:
    wait_for(p, "SAY%d ＰＬＡＹＥＲ ｃｈａｔ999 0" % (999 % 3 + 1))
PY
hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$relay/status")
rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$relay/status")
echo "relayd with three players through a match and 1000 chat lines: peak RSS $((hwm / 1024)) MiB ($hwm KiB), $rss KiB at the end"
kill "$relay"
wait "$relay" 2>/dev/null || true
trap - EXIT
