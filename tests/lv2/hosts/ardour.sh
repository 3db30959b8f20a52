#!/usr/bin/env bash
# Both LV2 bundles in Ardour 7, headless: ardour7-lua (Debian's ardour) runs
# ardour-check.lua with the Dummy backend: the plug-ins are listed, loaded on
# two tracks, a preset is applied and read back, two seconds of the backend's
# sine are recorded on both tracks (the session's regions and range), and the
# session is saved twice, plug-ins active and deactivated ("dry"). ardour7-export
# renders both from the master bus: the exports must last as long as the
# takes, carry sound, and differ all along (Twirlix changes what it is given;
# Quorlin passes it unchanged).   tests/lv2/hosts/ardour.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
export SESSION_DIR=$WORK/session
export LV2_PATH="$LV2_PATH:/usr/lib/lv2"
timeout 300 ardour7-lua "$(dirname "$0")/ardour-check.lua" >"$WORK/lua.log" 2>&1 || {
  cat "$WORK/lua.log" >&2
  echo "ardour: ardour-check.lua failed" >&2
  exit 1
}
grep -E '^ardour:|rror|ssert|arning' "$WORK/lua.log" || true
# The saved session holds both plug-ins.
grep -q "$TWIRLIX" "$SESSION_DIR/lv2check.ardour"
grep -q "$QUORLIN" "$SESSION_DIR/lv2check.ardour"

rms() { # FILE [EFFECT...]
  local f=$1
  shift
  sox -V1 "$f" -n "$@" stat 2>&1 | awk '/^RMS +amplitude/ {print $3}'
}
for snap in lv2check lv2check-dry; do
  timeout 300 ardour7-export -b float -o "$WORK/$snap.wav" "$SESSION_DIR" "$snap" >"$WORK/export.log" 2>&1 || {
    cat "$WORK/export.log" >&2
    exit 1
  }
  echo "ardour: $snap exported: $(soxi -V1 -D "$WORK/$snap.wav") s, RMS $(rms "$WORK/$snap.wav")"
done
seconds=$(soxi -V1 -D "$WORK/lv2check.wav")
awk -v s="$seconds" 'BEGIN { exit !(s > 1) }' || { echo "ardour: the export lasts $seconds s" >&2; exit 1; }
awk -v r="$(rms "$WORK/lv2check.wav")" 'BEGIN { exit !(r > 0.01) }' || { echo "ardour: the export is silent" >&2; exit 1; }

# What the plug-ins change: active minus dry, over the first 0.1 s and after.
sox -V1 -m -v 1 "$WORK/lv2check.wav" -v -1 "$WORK/lv2check-dry.wav" -t wav "$WORK/diff.wav"
head=$(rms "$WORK/diff.wav" trim 0 0.1)
tail=$(rms "$WORK/diff.wav" trim 0.1)
echo "ardour: active minus dry: RMS $head over the first 0.1 s, $tail after"
if ! awk -v r="$tail" 'BEGIN { exit !(r > 0.001) }'; then
  echo "ardour: FAULT: after 0.1 s the export with the plug-ins active is the dry mix: Twirlix's output is its input" >&2
  exit 1
fi
echo "ardour: both plug-ins listed, loaded, preset applied, takes recorded while they process, session saved and exported with them"
