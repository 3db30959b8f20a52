#!/usr/bin/env bash
# Both editors inside Ardour 7's own GUI (Debian's ardour) on a virtual X
# display (Xvfb), with the Dummy backend and a private home and configuration
# folder. Not part of ./run test.
#
# How Ardour is kept from asking anything:
#   - the first-run wizard is skipped by its marker, ardour7/.a7 in the
#     configuration folder;
#   - the configuration shows the Dummy backend (hide-dummy-backend 0), starts
#     the engine by itself (try-autostart-engine 1) with the last engine state
#     it names (Dummy, "Sine Wave" device, 48 kHz), so no Audio/MIDI setup;
#   - no "new session" dialog: Ardour opens a session made beforehand by
#     ardour7-lua (ardour-gui-session.lua: one track per plug-in, controls set
#     away from their start values), into which this script writes the state
#     of the plug-in windows (Ardour reopens the windows a session was saved
#     with: "P-<route>-<processor>" in the session's UI extra, custom-ui 1 for
#     the plug-in's own editor, 0 for Ardour's generic controls) and activates
#     Ardour's OSC surface on a free UDP port, through which the control
#     changes are sent (oscsend) while the editors are open.
#
# Screenshots go into the folder given (default out/ardour-gui):
#   ardour-editors.png      the whole display: Ardour with both plug-in windows
#   twirlix-window.png      Ardour's plug-in window (its bar, our editor under it)
#   twirlix-editor.png      our editor as loaded: the session's values
#   twirlix-osc.png         after Process Type 5 and LFO Speed 2 sent over OSC
#   quorlin-window.png, quorlin-editor.png, quorlin-osc.png   the same for
#                           Quorlin (RMS from the session, then Peak over OSC)
#   quorlin-editor-sine.png the meter with the track's input (the sine) monitored
#   twirlix-pressed.png, quorlin-pressed.png   after a press on Twirlix's type
#                           field and on Quorlin's RMS lamp
#   *-headless.png          the same editors rendered by vsthost snapshot
#                           (the VST 2 plug-ins) with the same parameter values
#   ardour-generic.png, twirlix-generic.png, quorlin-generic.png, and
#   quorlin-generic-sine.png: Ardour's generic controls for the bundles' ports
#                           (Quorlin's "Left level"/"Right level" output ports)
#   ardour-editors.log, ardour-generic.log   what Ardour printed in each run
# Checks: both plug-in windows open; each editor window has the headless
# render's size and the same pixels, on the session's values and after each
# OSC change (the open editor follows the host); the presses in the editors
# reach Ardour (the session it then saves holds the new values, and Twirlix's
# editor is the headless render of the saved one); Quorlin's editor and its
# generic controls move when the sine is monitored; Ardour printed no error or
# warning beyond the two known ones about this machine (no ALSA sequencer,
# the locked-memory limit).
#   tests/lv2/hosts/ardour-gui.sh [FOLDER]
set -euo pipefail
source "$(dirname "$0")/common.sh"
OUT=$(mkdir -p "${1:-$ROOT/out/ardour-gui}" && cd "${1:-$ROOT/out/ardour-gui}" && pwd)
VSTHOST=$ROOT/build/linux/bin/vsthost
[ -x "$VSTHOST" ] || (cd "$ROOT" && cmake --build --preset linux --target vsthost)

# A private home and configuration folder: nothing of the user's Ardour setup
# is read or written.
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config
CONFIG=$XDG_CONFIG_HOME/ardour7
mkdir -p "$HOME" "$CONFIG"
touch "$CONFIG/.a7"
# A UDP port nobody listens on, for Ardour's OSC surface.
port=39190
while ss -Huln "sport = :$port" | grep -q .; do port=$((port + 1)); done
cat >"$CONFIG/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="osc-port" value="$port"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Sine Wave" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

# The session, made headless.
export SESSION_DIR=$WORK/session
timeout 300 ardour7-lua "$(dirname "$0")/ardour-gui-session.lua" >"$WORK/session.txt" 2>"$WORK/session.log" || {
  cat "$WORK/session.txt" "$WORK/session.log" >&2
  echo "ardour-gui: ardour-gui-session.lua failed" >&2
  exit 1
}
grep '^ardour-gui:' "$WORK/session.log"
SESSION=$SESSION_DIR/gui.ardour
twirlix_window=$(awk '$1 == "window" && $2 == "Twirlix" {print $3}' "$WORK/session.txt")
quorlin_window=$(awk '$1 == "window" && $2 == "Quorlin" {print $3}' "$WORK/session.txt")
[ -n "$twirlix_window" ] && [ -n "$quorlin_window" ] || { cat "$WORK/session.txt" >&2; exit 1; }
cp "$SESSION" "$WORK/gui.ardour.made"

# The session as Ardour's GUI should open it: the OSC surface active, and the
# two plug-in windows open (CUSTOM 1: the plug-ins' editors, 0: generic).
prepare_session() { # CUSTOM
  local windows
  windows="<UI><Window name=\"$twirlix_window\" visible=\"1\" x-off=\"20\" y-off=\"60\" x-size=\"-1\" y-size=\"-1\" custom-ui=\"$1\"/>"
  windows+="<Window name=\"$quorlin_window\" visible=\"1\" x-off=\"620\" y-off=\"60\" x-size=\"-1\" y-size=\"-1\" custom-ui=\"$1\"/></UI>"
  awk -v windows="$windows" '
    /<Protocol name="Open Sound Control/ { sub(/active="0"/, "active=\"1\""); osc = 1 }
    /<\/ControlProtocols>/ && !osc { print "    <Protocol name=\"Open Sound Control (OSC)\" active=\"1\"/>"; osc = 1 }
    /^  <Extra>/ && !done { print; print "    " windows; done = 1; next }
    /^<\/Session>/ && !done { print "  <Extra>" windows "</Extra>"; done = 1 }
    { print }
    END { if (!osc) exit 1 }' "$WORK/gui.ardour.made" >"$SESSION" || {
    echo "ardour-gui: the session has no control protocols to activate OSC in" >&2
    exit 1
  }
}

# A display number nobody uses.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb_pid=$!
ardour_pid=
stop_ardour() {
  [ -n "$ardour_pid" ] || return 0
  kill "$ardour_pid" 2>/dev/null || true
  for _ in $(seq 20); do kill -0 "$ardour_pid" 2>/dev/null || break; sleep 0.5; done
  kill -9 "$ardour_pid" 2>/dev/null || true
  wait "$ardour_pid" 2>/dev/null || true
  ardour_pid=
}
stop() {
  stop_ardour
  kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$WORK"
}
trap stop EXIT
sleep 1

start_ardour() { # NAME : Ardour's GUI on the session, until both plug-in windows show
  local name=$1
  ardour -n -a "$SESSION" >"$WORK/$name.log" 2>&1 &
  ardour_pid=$!
  twirlix_top=$(timeout 90 xdotool search --sync --onlyvisible --name '^Twirlix: ' | head -1) &&
    quorlin_top=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quorlin: ' | head -1) || {
    import -window root "$OUT/ardour-$name-failed.png" || true
    cat "$WORK/$name.log" >&2
    echo "ardour-gui: $name: the plug-in windows did not open (display: $OUT/ardour-$name-failed.png)" >&2
    exit 1
  }
  echo "ardour-gui: $name: Ardour opened both plug-in windows"
  sleep 3 # the windows' first frames
}
# Ardour's log, apart from two known lines about this machine: it has no ALSA
# sequencer, and its locked-memory limit is not unlimited.
quiet() { # NAME : and Ardour's log kept beside the screenshots
  cp "$WORK/$1.log" "$OUT/ardour-$1.log"
  if grep -i -E 'error|warn|fail|critical|assert' "$WORK/$1.log" | grep -v -E '^ALSA lib .*snd_seq|maximum amount of locked memory'; then
    echo "ardour-gui: $1: Ardour complained (above)" >&2
    exit 1
  fi
  grep -q -i -E 'twirlix|quorlin|nimbrel' "$WORK/$1.log" && grep -i -E 'twirlix|quorlin|nimbrel' "$WORK/$1.log"
  return 0
}
shot() { # WINDOW FILE
  import -window "$1" "$OUT/$2"
  echo "ardour-gui: $OUT/$2 ($(identify -format '%wx%h' "$OUT/$2"))"
}
osc() { # PATH TYPES ARGS...
  oscsend localhost "$port" "$@"
}
differing() { # A B : the number of pixels that differ
  local ae
  ae=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  echo "${ae%% *}"
}
# The editor window shot until it shows exactly the headless render (the
# editor redraws on its own timer; 10 s at most).
same_as() { # WINDOW FILE REFERENCE
  local ae
  for _ in $(seq 20); do
    import -window "$1" "$OUT/$2"
    ae=$(differing "$OUT/$2" "$OUT/$3")
    [ "$ae" = 0 ] && break
    sleep 0.5
  done
  echo "ardour-gui: $OUT/$2 ($(identify -format '%wx%h' "$OUT/$2")) against $3 ($(identify -format '%wx%h' "$OUT/$3")): $ae pixels differ"
  [ "$ae" = 0 ] || { echo "ardour-gui: FAULT: $2 is not the editor $3 shows" >&2; exit 1; }
}
editor_of() { # CAPTION : our editor's own window (the LV2 UI's, inside Ardour's plug-in window), named by its form's caption
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -1)
  [ -n "$id" ] || { echo "ardour-gui: no editor window named $1" >&2; exit 1; }
  echo "$id"
}

# The editors as the plug-ins draw them, headless, for the same values.
"$VSTHOST" snapshot "$PLUGINS/Twirlix.so" "$OUT/twirlix-headless.png" --param-text 0=32 --param-text 1=3 --param-text 2=9 >/dev/null
"$VSTHOST" snapshot "$PLUGINS/Twirlix.so" "$OUT/twirlix-osc-headless.png" --param-text 0=32 --param-text 1=5 --param-text 2=2 >/dev/null
"$VSTHOST" snapshot "$PLUGINS/Quorlin.so" "$OUT/quorlin-headless.png" --param-text 0=1 >/dev/null
"$VSTHOST" snapshot "$PLUGINS/Quorlin.so" "$OUT/quorlin-osc-headless.png" --param-text 0=0 >/dev/null
# The changes must show: otherwise the comparisons after them could not fail.
for p in twirlix quorlin; do
  [ "$(differing "$OUT/$p-headless.png" "$OUT/$p-osc-headless.png")" != 0 ] ||
    { echo "ardour-gui: $p-headless.png and $p-osc-headless.png are the same picture" >&2; exit 1; }
done

# 1. The plug-ins' own editors.
prepare_session 1
start_ardour editors
shot root ardour-editors.png
shot "$twirlix_top" twirlix-window.png
shot "$quorlin_top" quorlin-window.png
twirlix_editor=$(editor_of Twirlix)
quorlin_editor=$(editor_of RMSMeter) # the form's caption
same_as "$twirlix_editor" twirlix-editor.png twirlix-headless.png
same_as "$quorlin_editor" quorlin-editor.png quorlin-headless.png
# Control changes through Ardour's OSC surface: strip 1 is Twirlix's track,
# strip 2 Quorlin's; plug-in 1 on each; parameters counted from 1 in port order.
osc /strip/plugin/parameter iiif 1 1 2 5 # Process Type
osc /strip/plugin/parameter iiif 1 1 3 2 # LFO Speed
osc /strip/plugin/parameter iiif 2 1 1 0 # Mode: Peak
same_as "$twirlix_editor" twirlix-osc.png twirlix-osc-headless.png
same_as "$quorlin_editor" quorlin-osc.png quorlin-osc-headless.png
echo "ardour-gui: both open editors followed the control changes sent to Ardour"
# The sine reaches the meter once the track monitors its input.
osc /strip/monitor_input ii 2 1
sleep 2
shot "$quorlin_editor" quorlin-editor-sine.png
ae=$(differing "$OUT/quorlin-editor-sine.png" "$OUT/quorlin-osc-headless.png")
echo "ardour-gui: quorlin-editor-sine.png differs from the silent meter in $ae pixels"
[ "$ae" != 0 ] || { echo "ardour-gui: FAULT: Quorlin's editor does not move with the sine" >&2; exit 1; }
shot root ardour-editors-osc.png

# Changes made in the editors reach Ardour: a left press on Twirlix's type
# field (one type forward) and on Quorlin's RMS lamp; then Ardour saves the
# session (OSC /save_state), and the saved controls must hold the new values,
# the ones the editor shows.
saved() { # SYMBOL : the control's value in the saved session
  sed -n "s/.*<Controllable [^>]*value=\"\([^\"]*\)\"[^>]*symbol=\"$1\".*/\1/p" "$SESSION"
}
xdotool mousemove --window "$twirlix_editor" 110 26 click 1
xdotool mousemove --window "$quorlin_editor" 367 156 click 1
sleep 1
before=$(stat -c %i.%.9Y "$SESSION")
osc /save_state
for _ in $(seq 20); do [ "$(stat -c %i.%.9Y "$SESSION")" != "$before" ] && break; sleep 0.5; done
[ "$(stat -c %i.%.9Y "$SESSION")" != "$before" ] || { echo "ardour-gui: Ardour did not save the session" >&2; exit 1; }
sleep 1
type=$(saved process_type) mode=$(saved mode)
echo "ardour-gui: after the presses in the editors Ardour saved Process Type ${type:-none}, Mode ${mode:-none}"
[ "$mode" = 1 ] || { echo "ardour-gui: FAULT: the press on Quorlin's RMS lamp did not reach Ardour" >&2; exit 1; }
case "$type" in 1 | 2 | 4 | 6 | 7 | 8 | 9 | 10) ;; *) # 3: the session's, 5: sent over OSC
  echo "ardour-gui: FAULT: the press on Twirlix's type field did not reach Ardour" >&2
  exit 1
  ;;
esac
"$VSTHOST" snapshot "$PLUGINS/Twirlix.so" "$OUT/twirlix-pressed-headless.png" --param-text 0=32 --param-text 1="$type" --param-text 2=2 >/dev/null
same_as "$twirlix_editor" twirlix-pressed.png twirlix-pressed-headless.png
shot "$quorlin_editor" quorlin-pressed.png
stop_ardour
quiet editors

# 2. Ardour's generic controls for the same ports (output ports included).
prepare_session 0
start_ardour generic
shot "$twirlix_top" twirlix-generic.png
shot "$quorlin_top" quorlin-generic.png
osc /strip/monitor_input ii 2 1
sleep 2
shot "$quorlin_top" quorlin-generic-sine.png
shot root ardour-generic.png
ae=$(differing "$OUT/quorlin-generic.png" "$OUT/quorlin-generic-sine.png")
echo "ardour-gui: quorlin-generic-sine.png differs from quorlin-generic.png in $ae pixels"
[ "$ae" != 0 ] || { echo "ardour-gui: FAULT: Quorlin's level ports do not move in Ardour's generic controls" >&2; exit 1; }
stop_ardour
quiet generic
echo "ardour-gui: both editors shown in Ardour and in step with it; look at the screenshots in $OUT"
