#!/usr/bin/env bash
# sizes_smoke.sh <program> <runnable folder>
#
# The real program at every size on one large virtual screen (2560 x 1600): the window
# at 1x, 2x and 3x, full screen (the largest whole scale, 3x, centred on black bars)
# and a high-DPI screen (Qt's scale factor 2, the window at 1x: 2 screen pixels a game
# pixel). For each size, with real xdotool input:
#   - the window has the size chosen and the title is made of whole blocks of pixels;
#   - a free game hands the ball over with the pointer exactly on its spot (canvas
#     y 410, 7 pixels right of the ball);
#   - a drag whose held moves run along the first screen pixel just right of the grab
#     box throws nothing, and the same drag one screen pixel further left, on the last
#     pixel inside the box, throws the ball.
set -uo pipefail
program=$1
game=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"
need_display_tools
[ -x "$program" ] || { echo "FAIL: no program at $program"; exit 1; }
open_session sizes
portable_copy "$program" "$game"
screen=2560x1600x24
start_display || skip "Xvfb did not start"
game_environment
# The tunes stay off: this test is about the picture and the mouse.
first_run=1

alive() { kill -0 "$gpid" 2>/dev/null; }

# Screen pixels of canvas coordinate $1 along an axis whose canvas starts at $2, $3 pixels
# a game pixel: the block's first, middle and last screen pixel.
first() { echo $(($2 + $1 * $3)); }
middle() { echo $(($2 + $1 * $3 + ($3 - 1) / 2)); }
last() { echo $(($2 + $1 * $3 + $3 - 1)); }
to() { xdotool mousemove --sync "$1" "$2"; }
click_canvas() {
  to "$(middle $(($1 - 4)) "$ox" "$k")" "$(middle "$2" "$oy" "$k")"; sleep 0.1
  to "$(middle "$1" "$ox" "$k")" "$(middle "$2" "$oy" "$k")"; sleep 0.2
  xdotool click 1
}
# A hash of the lane as it is on the screen.
lane() {
  shot lane
  python3 - "$work/screens/lane.ppm" "$(first 300 "$ox" "$k")" "$(first 3 "$oy" "$k")" $((295 * k)) $((422 * k)) <<'PY'
import hashlib, sys
data = open(sys.argv[1], 'rb').read()
_, w, h, _, px = data.split(maxsplit=4)
w = int(w); x0, y0, cw, ch = map(int, sys.argv[2:6])
rows = b''.join(px[((y0 + y) * w + x0) * 3:((y0 + y) * w + x0 + cw) * 3] for y in range(ch))
print(hashlib.md5(rows).hexdigest())
PY
}
# The share of $k x $k blocks of the canvas on the screen whose pixels are all alike.
whole_blocks() {
  python3 - "$work/screens/$1.ppm" "$ox" "$oy" "$k" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
_, w, h, _, px = data.split(maxsplit=4)
w = int(w); x0, y0, k = map(int, sys.argv[2:5])
bad = total = 0
for by in range(y0, y0 + 428 * k, k):
    for bx in range(x0, x0 + 598 * k, k):
        total += 1
        i = (by * w + bx) * 3
        c = px[i:i + 3]
        if any(px[((by + j) * w + bx + i2) * 3:((by + j) * w + bx + i2) * 3 + 3] != c
               for j in range(k) for i2 in range(k)):
            bad += 1
print(100 * (total - bad) // total)
PY
}

# One size: $1 what, $2 the size in the choice file, $3 "full" for full screen, $4 Qt's
# scale factor, $5 screen pixels per game pixel in the window, $6 the same in full screen.
try_size() {
  local what=$1 size=$2 mode=$3 factor=$4 X Y WIDTH HEIGHT SCREEN WINDOW id
  k=$5
  printf 'size=%s\nsmooth=0\n' "$size" >"$work/game/TAV_window.ini"
  QT_SCALE_FACTOR=$factor "$work/game/tarvelo" >>"$work/program.log" 2>&1 &
  gpid=$!
  if [ "$first_run" = 1 ]; then
    answer_box "注意" && answer_box "ファイル関連エラー" || fail "$what: no first-run questions"
    first_run=0
    sed -i '4s/.*/ 0 \r/' "$work/game/TAV.ini"   # the tunes off from the next start
  fi
  id=$(find_window Tarvelo 30) || fail "$what: no window"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  [ "$WIDTH" = $((640 * k)) ] && [ "$HEIGHT" = $((480 * k)) ] ||
    fail "$what: the window is ${WIDTH}x$HEIGHT, not $((640 * k))x$((480 * k))"
  ox=$((X + 21 * k)); oy=$((Y + 26 * k))
  cx=$ox; cy=$oy
  for _ in $(seq 40); do shot title; [ "$(lit_share title)" -ge 30 ] && break; sleep 0.25; done
  if [ "$mode" = full ]; then
    # The popup menu on the window's black edge, its fifth entry: 画面切換.
    to "$(middle 5 "$X" "$k")" "$(middle 5 "$Y" "$k")"; sleep 0.2
    xdotool click 3; sleep 0.5
    xdotool key Down Down Down Down Return; sleep 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" = 2560 ] && [ "$HEIGHT" = 1600 ] || fail "$what: full screen is ${WIDTH}x$HEIGHT"
    k=$6
    ox=$(((2560 - 640 * k) / 2 + 21 * k)); oy=$(((1600 - 480 * k) / 2 + 26 * k))
  fi
  shot title
  [ "$(whole_blocks title)" = 100 ] || fail "$what: the title is not made of whole ${k}x$k blocks"

  click_canvas 450 131; sleep 1.5    # FREE GAME
  click_canvas 390 405               # NEXT, on his own
  to 2 2
  local px py
  for _ in $(seq 100); do
    eval "$(xdotool getmouselocation --shell)"
    [ "$X" != 2 ] && break
    sleep 0.2
  done
  [ "$X" != 2 ] || fail "$what: the ball was not handed over"
  px=$(((X - ox) / k)); py=$(((Y - oy) / k))
  [ "$py" = 410 ] && [ "$px" -ge 357 ] && [ "$px" -le 516 ] ||
    fail "$what: the pointer was put on canvas ($px, $py), not 7 right of a ball at y 400 and 10 below"
  local bx=$((px - 7)) before after
  sleep 1
  before=$(lane)

  # Just outside the grab box: x = BallX + 20 on its first screen pixel.
  to "$(middle $((bx + 30)) "$ox" "$k")" "$(middle 400 "$oy" "$k")"; sleep 0.1
  xdotool mousedown 1
  for y in 400 395 390 385 380; do to "$(first $((bx + 20)) "$ox" "$k")" "$(middle "$y" "$oy" "$k")"; sleep 0.05; done
  xdotool mouseup 1
  to "$(first $((bx + 20)) "$ox" "$k")" "$(middle 370 "$oy" "$k")"
  sleep 1.5
  after=$(lane)
  [ "$after" = "$before" ] || fail "$what: a drag beside the grab box threw the ball"

  # One screen pixel to the left, the last one inside: the same drag throws.
  to "$(middle $((bx + 30)) "$ox" "$k")" "$(middle 400 "$oy" "$k")"; sleep 0.1
  xdotool mousedown 1
  for y in 400 395 390 385 380; do to "$(last $((bx + 19)) "$ox" "$k")" "$(middle "$y" "$oy" "$k")"; sleep 0.05; done
  xdotool mouseup 1
  to "$(last $((bx + 19)) "$ox" "$k")" "$(middle 370 "$oy" "$k")"
  sleep 1.5
  after=$(lane)
  [ "$after" != "$before" ] || fail "$what: a drag from the edge of the grab box threw nothing"

  xdotool windowfocus --sync "$id" key Escape
  for _ in $(seq 50); do alive || break; sleep 0.1; done
  alive && fail "$what: Esc did not end the program"
  wait "$gpid" 2>/dev/null
  gpid=
  echo "$what: ${k}x$k blocks, the ball handed over at canvas ($px, $py), the grab box edge exact"
}

try_size "1x" 1 window 1 1
try_size "2x" 2 window 1 2
try_size "3x" 3 window 1 3
try_size "full screen" 2 full 1 2 3
try_size "high-DPI 1x" 1 window 2 2
echo "PASS: 1x, 2x, 3x, full screen and high-DPI, every drag on its exact pixel"
