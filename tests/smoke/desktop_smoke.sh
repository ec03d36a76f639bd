#!/usr/bin/env bash
# desktop_smoke.sh <program> <runnable folder>
#
# Runs a portable copy of the runnable folder on a private Xvfb display and plays it
# with xdotool like a person would: answers the two first-run questions with Return,
# looks at the title, picks FREE GAME, adds the one open COM character, presses NEXT,
# throws every ball it is given with a mouse drag (the game puts the pointer on the
# ball when it is the player's turn), leaves the results for the title and ends
# through EXIT. Then TAV.ini must be beside the program, whole, with one game counted.
set -uo pipefail
program=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"
need_display_tools
[ -x "$program" ] || { echo "FAIL: no program at $program"; exit 1; }
[ -d "$game/sheets" ] || { echo "FAIL: no sheets in $game"; exit 1; }
open_session smoke
portable_copy "$program" "$game"
start_display || skip "Xvfb did not start"
game_environment
"$work/game/tarvelo" >"$work/program.log" 2>&1 &
gpid=$!
alive() { kill -0 "$gpid" 2>/dev/null; }

# 1. First run: the notice, then the question whether to make a new file (OK).
answer_box "注意" || fail "no first-run notice"
answer_box "ファイル関連エラー" || fail "no question about a new file"

# 2. The title, shown after the start-up wait.
wait_title 30 || fail "the title is not on the screen"
echo "title shown"

# 3. FREE GAME, the open character 1 as COM, NEXT.
click_at 450 131
sleep 1.5
click_at 445 45
sleep 1
click_at 390 405
echo "free game started"

# 4. Throw whenever the game hands over the ball, straight up the lane.
park
throws=0
idle=0
while alive && [ "$idle" -lt 400 ]; do
  if ball_offered; then
    throw_ball 2
    throws=$((throws + 1))
    [ "$throws" -gt 21 ] && fail "more throws than a game has"
    idle=0
  else
    idle=$((idle + 1))
  fi
  sleep 0.2
  # No ball for 30 s after ten or more throws: the game is over (a COM's tenth
  # frame with its bonus balls takes about ten).
  [ "$throws" -ge 10 ] && [ "$idle" -ge 150 ] && break
done
alive || fail "the program ended during the game"
[ "$throws" -ge 10 ] || fail "only $throws throws were asked for"
shot results
[ "$(lit_share results)" -ge 30 ] || fail "the results are not on the screen"
echo "game over after $throws throws; peak RSS of the program: $(awk '/^VmHWM/ { printf "%.0f MiB", $2 / 1024 }' "/proc/$gpid/status")"

# 5. The results' second button leads to the title, whose EXIT saves and ends.
click_at 506 405
sleep 2
click_at 450 404
for _ in $(seq 150); do alive || break; sleep 0.1; done
alive && fail "EXIT did not end the program"
wait "$gpid"
status=$?
gpid=
[ "$status" = 0 ] || fail "the program ended with status $status"

# 6. The records: made by the first run and written again by EXIT, one game counted.
ini="$work/game/TAV.ini"
[ -f "$ini" ] || fail "no TAV.ini beside the program"
lines=$(grep -c $'\r$' "$ini")
[ "$lines" = 303 ] || fail "TAV.ini has $lines lines"
games=$(sed -n '16p' "$ini" | tr -d ' \r')
[ "$games" = 1 ] || fail "TAV.ini counts $games games"
echo "PASS: title, a free game of $throws throws, EXIT, TAV.ini with one game"
