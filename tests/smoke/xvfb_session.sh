# Shared by the desktop scripts (sourced): a private Xvfb display and the few things
# a person does on it. Needs $work (a scratch folder) and defines $display, $xpid.

# A script skips (exit code 77) where the display's tools are missing; a failure keeps
# the scratch folder and shows the end of the program's log.
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; echo "program log: $(tail -3 "$work/program.log" 2>/dev/null)"; keep=1; exit 1; }
need_display_tools() {
  local tool
  for tool in Xvfb xdotool import python3 xdpyinfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
}

# A scratch folder $work for a script that plays a copy of the game ($1 names it), which
# goes when the script ends, taking the game ($gpid) and Xvfb ($xpid) with it. With
# keep=1 the folder stays and the script says where.
open_session() {
  work=$(mktemp -d "/tmp/tarvelo-$1-XXXXXX")
  keep=0
  xpid= gpid=
  trap close_session EXIT
}
close_session() {
  [ -n "$gpid" ] && kill -9 "$gpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  if [ "$keep" = 0 ]; then rm -rf "$work"; else echo "screens and logs kept in $work"; fi
}

# A portable copy in $work/game of the program $1 and the runnable folder $2: the
# program is copied (it finds its files beside its own real path), the rest linked;
# a private home in $work/home.
portable_copy() {
  mkdir -p "$work/game" "$work/home"
  cp "$1" "$work/game/tarvelo"
  local d
  for d in sheets Tav_Wave tav_midi tav_HELP; do
    [ -e "$2/$d" ] && ln -s "$(cd "$2/$d" && pwd)" "$work/game/$d"
  done
}

# The game's surroundings on the display: its own home and data folder, the X back end,
# no sound card.
game_environment() {
  export DISPLAY=$display HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work/home"
  export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy
  unset XAUTHORITY WAYLAND_DISPLAY
}

# A display of our own: Xvfb picks a free number itself and tells it (-displayfd),
# and keeps running as clients come and go (-noreset: a server reset between two
# clients refuses connections for a moment);
# open to every local user (-ac), so that a program run as another user can draw
# there too. The screen is $screen when set (default 1024x768x24).
start_display() {
  display=
  Xvfb -displayfd 3 -screen 0 "${screen:-1024x768x24}" -nolisten tcp -ac -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xpid" 2>/dev/null || return 1
    sleep 0.1
  done
  display=":$(tr -dc 0-9 <"$work/display")"
  [ "$display" != ":" ] && xdpyinfo -display "$display" >/dev/null 2>&1
}

# The visible window with exactly this title (its id), waited for up to $2 seconds
# while the process $gpid lives.
find_window() {
  local id
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$gpid" 2>/dev/null || return 1
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Return on a message box: focus it (there is no window manager) and press the key.
answer_box() {
  local id
  id=$(find_window "$1" 20) || return 1
  xdotool windowfocus --sync "$id" key Return
  for _ in $(seq 50); do xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0; sleep 0.1; done
  return 1
}

# The screen into $work/screens/$1.ppm, and the percentage of the canvas at ($cx, $cy)
# that is not black.
shot() { mkdir -p "$work/screens"; import -display "$display" -window root -depth 8 "ppm:$work/screens/$1.ppm" 2>/dev/null; }
lit_share() {
  python3 - "$work/screens/$1.ppm" "$cx" "$cy" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
_, w, h, _, px = data.split(maxsplit=4)
w = int(w)
x0, y0 = int(sys.argv[2]), int(sys.argv[3])
lit = total = 0
for y in range(y0, y0 + 428, 4):
    for x in range(x0, x0 + 598, 4):
        i = (y * w + x) * 3
        total += 1
        lit += px[i] > 24 or px[i + 1] > 24 or px[i + 2] > 24
print(int(100 * lit / total))
PY
}

# Waits up to $1 seconds for the main window and the title on it; sets $cx, $cy (the
# canvas on the screen).
wait_title() {
  local id X Y WIDTH HEIGHT SCREEN WINDOW
  id=$(find_window Tarvelo "$1") || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  cx=$((X + 21)); cy=$((Y + 26))
  for _ in $(seq $(($1 * 2))); do
    shot title
    [ "$(lit_share title)" -ge 30 ] && return 0
    sleep 0.5
  done
  return 1
}

# Mouse on canvas pixels: a move there (the game acts on what the last move pointed
# at), then a click.
move_to() { xdotool mousemove --sync $((cx + $1)) $((cy + $2)); }
click_at() { move_to "$(($1 - 4))" "$2"; sleep 0.1; move_to "$1" "$2"; sleep 0.2; xdotool click 1; }

# The game hands the ball over by putting the pointer on it; between throws the pointer
# waits in a corner of the screen, off the window.
park() { xdotool mousemove --sync 2 2; }
# True when the pointer has left its corner: the ball is offered at ($bx, $by).
ball_offered() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  bx=$X by=$Y
  [ "$X" -ne 2 ] || [ "$Y" -ne 2 ]
}
# The offered ball grabbed with mouse button $1 (2: straight, 3: with a hook), dragged
# up and let go; the first move without a button aims straight up the lane. Then the
# pointer goes back to its corner.
throw_ball() {
  local step
  xdotool mousedown "$1"
  for step in 1 2 3 4; do xdotool mousemove --sync "$bx" $((by - 5 * step)); sleep 0.05; done
  xdotool mouseup "$1"
  xdotool mousemove --sync "$bx" $((cy + 350))
  sleep 1
  park
}
