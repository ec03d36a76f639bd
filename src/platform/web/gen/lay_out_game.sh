#!/usr/bin/env bash
# Lays out the game's folder of the page from a desktop build's runnable folder:
#   lay_out_game.sh NATIVE_GAME_DIR SITE_DIR
# The pictures, effects, voices and help pages are copied as they are. The browser has
# no MIDI synthesizer, so each tune is rendered once with FluidSynth and the TimGM6mb
# sound font (as the desktop plays it) and encoded to Ogg Vorbis. files.json lists the
# game's folder for the page (the game asks whether a file exists before it plays it).
set -euo pipefail
native=$1
site=$2
game=$site/game
soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2

for d in sheets Tav_Wave tav_HELP; do
  if [ ! -d "$native/$d" ]; then
    echo "lay_out_game.sh: $native/$d is missing; build the desktop assets first (game_assets)" >&2
    exit 1
  fi
  mkdir -p "$game/$d"
  cp -u "$native/$d"/* "$game/$d/"
done

mkdir -p "$game/tav_midi"
for mid in "$native"/tav_midi/*.mid; do
  ogg=$game/tav_midi/$(basename "${mid%.mid}").ogg
  if [ ! -f "$ogg" ] || [ "$mid" -nt "$ogg" ]; then
    wav=$(mktemp --suffix=.wav)
    fluidsynth -n -i -q -r 44100 -g 0.6 -F "$wav" "$soundfont" "$mid" >/dev/null 2>&1
    oggenc -Q -q 3 -o "$ogg.tmp" "$wav"
    rm -f "$wav"
    mv "$ogg.tmp" "$ogg"
  fi
done

(cd "$game" && find . -type f ! -name '*.tmp' | sed 's|^\./||' | LC_ALL=C sort |
  /usr/bin/python3 -c 'import json, sys; print(json.dumps([l.strip() for l in sys.stdin if l.strip()]))') \
  > "$site/files.json"
