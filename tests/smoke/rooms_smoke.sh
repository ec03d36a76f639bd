#!/usr/bin/env bash
# rooms_smoke.sh <program> <runnable folder> <relayd> <netbot>
#
# One relay, three matches at once, as players meet on a public relay:
# - room K7QZ: a windowless copy (netbot) that starts the match, the real game on a
#   private Xvfb display joining by typing "127.0.0.1:PORT/K7QZ" into its address entry
#   and throwing every ball of its own with a mouse drag, and a second windowless copy;
# - room W2XY: three windowless copies;
# - no room: three windowless copies that give no code, as copies from before rooms do,
#   and are placed together in a public room.
# Every match must be played to its end, and the copies of each match must have kept
# the same score sheets at every barrier. The lobby with the room code and the
# screen after the match are kept in the scratch folder when something fails (or
# with KEEP_SCREENS=1).
set -u
program=$1 game=$2 relayd=$3 netbot=$4
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"
need_display_tools
for f in "$program" "$relayd" "$netbot"; do [ -x "$f" ] || { echo "FAIL: no program at $f"; exit 1; }; done
open_session rooms
[ -n "${KEEP_SCREENS:-}" ] && keep=1   # to look at the lobby and the screen after the match
bots=() rpid=
stop_all() {
  for p in "${bots[@]}" $rpid; do kill -9 "$p" 2>/dev/null; done
  close_session
}
trap stop_all EXIT
portable_copy "$program" "$game"
start_display || skip "Xvfb did not start"
game_environment
alive() { kill -0 "$gpid" 2>/dev/null; }

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$relayd" --port "$port" >"$work/relayd.log" 2>&1 &
rpid=$!
for _ in $(seq 50); do grep -q "listening" "$work/relayd.log" && break; sleep 0.1; done
grep -q "listening" "$work/relayd.log" || fail "relayd did not start"

# bot NAME ADDRESS [STARTER]: a windowless copy whose lines go to $work/NAME.log.
bot() {
  local args=("$2" --name "$1")
  [ -n "${3:-}" ] && args+=(--starter "$3")
  "$netbot" "${args[@]}" >"$work/$1.log" 2>&1 &
  bots+=($!)
}
# Waits up to $2 seconds for the line $3 in the log of bot $1.
heard() {
  for _ in $(seq $(($2 * 10))); do grep -qx "$3" "$work/$1.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# Room K7QZ, slot 1: the copy that starts the match when three players are in.
bot k1 "127.0.0.1:$port/K7QZ" 3
heard k1 20 "joined slot 1" || fail "the first copy did not join room K7QZ"

# The real game: first run, the title, NET対戦（クライアント）, the address with the room.
"$work/game/tarvelo" >"$work/program.log" 2>&1 &
gpid=$!
answer_box "注意" || fail "no first-run notice"
answer_box "ファイル関連エラー" || fail "no question about a new file"
wait_title 30 || fail "the title is not on the screen"
click_at 450 281
sleep 1.5
xdotool key ctrl+a
xdotool type --delay 20 "127.0.0.1:$port/K7QZ"
xdotool key Return
for _ in $(seq 100); do grep -q "room K7QZ slot 2: .*NAME=[^ ]" "$work/relayd.log" && break; sleep 0.1; done
grep -q "room K7QZ slot 2: .*NAME=[^ ]" "$work/relayd.log" || fail "the game did not join room K7QZ"
sleep 1
shot lobby
echo "the game joined room K7QZ in slot 2"

# The other two matches, and the third player of K7QZ, whose arrival starts it.
bot w1 "127.0.0.1:$port/W2XY" 3
heard w1 20 "joined slot 1" || fail "no first copy in room W2XY"
bot w2 "127.0.0.1:$port/W2XY"
bot w3 "127.0.0.1:$port/W2XY"
bot p1 "127.0.0.1:$port" 3
heard p1 20 "joined slot 1" || fail "no first copy in a public room"
bot p2 "127.0.0.1:$port"
bot p3 "127.0.0.1:$port"
bot k3 "127.0.0.1:$port/K7QZ"

# The game throws whenever it hands over the ball, until the match of its room is over.
park
throws=0
for _ in $(seq 2400); do
  alive || fail "the game ended during the match"
  grep -qx "match over.*" "$work/k1.log" && break
  if ball_offered; then
    throw_ball 2
    throws=$((throws + 1))
    [ "$throws" -gt 21 ] && fail "more throws than a game has"
  fi
  sleep 0.2
done
grep -q "^match over" "$work/k1.log" || fail "the match in room K7QZ did not end"
[ "$throws" -ge 10 ] || fail "the game threw only $throws balls"
sleep 2
shot after
alive || fail "the game ended after the match"
echo "room K7QZ: the game threw $throws balls by mouse drags"

# Every windowless copy sees its match to the end.
for b in k3 w1 w2 w3 p1 p2 p3; do
  for _ in $(seq 1200); do grep -q "^match over" "$work/$b.log" && break; sleep 0.1; done
  grep -q "^match over" "$work/$b.log" || fail "copy $b did not see its match end"
done

# The sheets at every barrier, the same on every copy of a match; each copy in its own slot.
python3 - "$work" <<'PY' || fail "the copies of a match disagree"
import sys
work = sys.argv[1]
def sheets(b):
    return [l for l in open(f"{work}/{b}.log", encoding="utf-8").read().splitlines() if l.startswith("{")]
def slot(b):
    for l in open(f"{work}/{b}.log", encoding="utf-8").read().splitlines():
        if l.startswith("joined slot "):
            return int(l.split()[-1])
ok = True
for room, copies in (("K7QZ", ["k1", "k3"]), ("W2XY", ["w1", "w2", "w3"]), ("public", ["p1", "p2", "p3"])):
    got = [sheets(b) for b in copies]
    slots = sorted(slot(b) for b in copies)
    if len(got[0]) < 60 or any(g != got[0] for g in got):
        print(f"room {room}: barriers {[len(g) for g in got]}, sheets differ or too few")
        ok = False
    elif room != "K7QZ" and slots != [1, 2, 3]:
        print(f"room {room}: slots {slots}")
        ok = False
    else:
        print(f"room {room}: {len(got[0])} barriers, every copy's sheet the same")
sys.exit(0 if ok else 1)
PY
grep -q "room W2XY opened" "$work/relayd.log" || fail "no room W2XY in the relay's log"
echo "PASS: three matches on one relay, one of them with the game on a display, all played to the end"
