#!/usr/bin/env bash
# screenshots.sh <program> <runnable folder> <output folder>
#
# Takes the screenshots the store metadata names (org.tarvelo.Tarvelo.metainfo.xml.in):
#   title.png  the title screen
#   game.png   a free game against a COM character, a few frames in
# It plays a portable copy of the runnable folder on a private Xvfb display with xdotool,
# as tests/smoke does, and enlarges each picture of the 640 x 480 window pixel for
# pixel to 1280 x 960. Built by `cmake --build build --target screenshots`; the files
# are published under the game's web address (TARVELO_HOMEPAGE)/screenshots/.
set -uo pipefail
program=$1
game=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
smoke=$here/../tests/smoke
for tool in Xvfb xdotool import convert xdpyinfo python3; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done

# shellcheck source=../tests/smoke/xvfb_session.sh
source "$smoke/xvfb_session.sh"
# This script's own failure: to standard error, as part of a build.
fail() { echo "screenshots: $*" >&2; echo "program log: $(tail -3 "$work/program.log" 2>/dev/null)" >&2; exit 1; }
# A portable copy with fresh records: the program, and links to what it reads.
open_session shots
portable_copy "$program" "$game"
mkdir -p "$out"
start_display || fail "Xvfb did not start"
game_environment
"$work/game/tarvelo" >"$work/program.log" 2>&1 &
gpid=$!

# The window alone, enlarged pixel for pixel.
window_shot() {
  local id
  id=$(find_window Tarvelo 5) || fail "no game window"
  import -display "$display" -window "$id" "png:$work/$1.png" 2>/dev/null || fail "could not take $1"
  convert "$work/$1.png" -filter point -resize '1280x960!' -strip "png:$out/$1.png" || fail "could not enlarge $1"
  echo "screenshot: $out/$1.png"
}
answer_box "注意" || fail "no first-run notice"
answer_box "ファイル関連エラー" || fail "no question about a new file"
wait_title 30 || fail "the title did not show"
park
sleep 1
window_shot title

# FREE GAME, the open character 1 as COM, NEXT; then throw whenever the game puts the
# pointer on the ball, straight or with a hook, until the player's fifth ball is
# waiting.
click_at 450 131
sleep 1.5
click_at 445 45
sleep 1
click_at 390 405
park
throws=0
for _ in $(seq 600); do
  kill -0 "$gpid" 2>/dev/null || fail "the program ended during the game"
  if ball_offered; then
    if [ "$throws" -ge 4 ]; then
      park
      sleep 0.5
      window_shot game
      break
    fi
    throw_ball $((throws % 2 == 0 ? 2 : 3))
    throws=$((throws + 1))
  fi
  sleep 0.2
done
[ -f "$out/game.png" ] || fail "the game never handed over the ball a fifth time"
