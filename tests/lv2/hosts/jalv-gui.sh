#!/usr/bin/env bash
# Both editors inside a real host's window: jalv.gtk3 (Debian's jalv) on a
# virtual X display (Xvfb) and a private JACK server with the dummy driver.
# Screenshots of jalv's window go into the folder given (default out/jalv-gui);
# look at them: the editor must be drawn inside jalv's window, under its menu.
#   twirlix-start.png     as loaded (Mono Spin: type "mono", 0.35 Hz)
#   twirlix-preset-K.png  after jalv's menu Presets > its K-th preset (K = 1..6,
#                         in jalv's order of the day): the open editor follows
#                         (e.g. Old Spin: type "old one", 1.23 Hz)
#   twirlix-controls.png  started with -c coefficients=32 -c process_type=3
#                         -c lfo_speed=9 (type "stereo c", colour at 32)
#   twirlix-generic.png   jalv's generic controls (-g) for the bundle's ports
#   quorlin-start.png     Quorlin as loaded (Peak)
#   quorlin-rms.png       started with -c mode=1 (RMS)
# The script checks that each window was mapped, that the six preset shots
# differ from each other and the control shots from the start shots, and that jalv printed no warning.
#   tests/lv2/hosts/jalv-gui.sh [FOLDER]
set -euo pipefail
source "$(dirname "$0")/common.sh"
OUT=$(mkdir -p "${1:-$ROOT/out/jalv-gui}" && cd "${1:-$ROOT/out/jalv-gui}" && pwd)

# A display number nobody uses.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
export JACK_DEFAULT_SERVER=nimbrel-gui-$$
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb_pid=$!
jackd --no-realtime -d dummy -r 48000 -p 256 >"$WORK/jackd.log" 2>&1 &
jackd_pid=$!
jalv_pid=
stop() {
  for p in $jalv_pid $jackd_pid $xvfb_pid; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap stop EXIT
sleep 2

open() { # NAME URI [JALV-OPTIONS...] : jalv.gtk3 until its window shows
  local name=$1 uri=$2
  shift 2
  jalv.gtk3 "$@" "$uri" >"$WORK/$name.log" 2>&1 &
  jalv_pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^$(basename "$uri" | sed 's/./\u&/')\$" | head -1) || {
    cat "$WORK/$name.log" >&2
    echo "jalv-gui: $name: no window" >&2
    exit 1
  }
  sleep 2 # the editor's first frames
}
shot() { # FILE : jalv's window as it is on screen
  import -window "$wid" "$OUT/$1"
  echo "jalv-gui: $OUT/$1 ($(identify -format '%wx%h' "$OUT/$1"))"
}
close() { # NAME : jalv ended, its output checked
  kill "$jalv_pid"
  wait "$jalv_pid" 2>/dev/null || true
  jalv_pid=
  if grep -i -E 'warn|error|fail|missing' "$WORK/$1.log"; then
    echo "jalv-gui: $1: jalv complained (above)" >&2
    exit 1
  fi
}
differ() { # A B : two shots that must not be the same picture
  local ae
  ae=$(compare -metric AE "$OUT/$1" "$OUT/$2" null: 2>&1 || true)
  [ "${ae%% *}" != 0 ] || { echo "jalv-gui: $1 and $2 are the same picture" >&2; exit 1; }
  echo "jalv-gui: $2 differs from $1 in $ae pixels"
}

open twirlix "$TWIRLIX"
shot twirlix-start.png
# jalv's menu by mouse (without a window manager its window sits at 0,0):
# Presets, then each of its six preset entries in turn, under Save Preset and
# Delete Current Preset, 25 pixels apart. jalv lists them in no fixed order,
# so the shots are numbered; the six presets differ in Process Type, so the
# editor must show six different pictures.
for k in 1 2 3 4 5 6; do
  xdotool mousemove --window "$wid" 70 12 click 1 sleep 1 mousemove --window "$wid" 94 $((63 + 25 * k)) click 1
  sleep 1.5
  shot "twirlix-preset-$k.png"
done
close twirlix
for a in 1 2 3 4 5 6; do
  for b in 1 2 3 4 5 6; do
    [ "$a" -lt "$b" ] && differ "twirlix-preset-$a.png" "twirlix-preset-$b.png" >/dev/null
  done
done
echo "jalv-gui: the six preset shots are six different pictures"

open twirlix-controls "$TWIRLIX" -c coefficients=32 -c process_type=3 -c lfo_speed=9
shot twirlix-controls.png
close twirlix-controls
differ twirlix-start.png twirlix-controls.png

open twirlix-generic "$TWIRLIX" -g
shot twirlix-generic.png
close twirlix-generic

open quorlin "$QUORLIN"
shot quorlin-start.png
close quorlin
open quorlin-rms "$QUORLIN" -c mode=1
shot quorlin-rms.png
close quorlin-rms
differ quorlin-start.png quorlin-rms.png
echo "jalv-gui: both editors shown in jalv.gtk3; look at the screenshots in $OUT"
