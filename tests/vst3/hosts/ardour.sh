#!/usr/bin/env bash
# Both VST 3 bundles in Ardour 7 (Debian's ardour), headless, from a private
# folder and a private home (the user's own Ardour settings and caches are
# not touched):
#  1. Ardour's own VST 3 scanner indexes each bundle (its report is printed);
#     ardour7-lua reads only that scan cache.
#  2. ardour-check.lua, on the Dummy backend: both plug-ins listed as VST 3,
#     loaded on two tracks; each parameter set (Ardour's control, in the
#     parameter's own units) and read back; Twirlix's program list offered as
#     presets and one applied; the transport rolled while the backend's sine
#     plays through them (two seconds recorded); the session saved.
#  3. The session reopened in a second ardour7-lua run: the values read back
#     are the ones saved (the plug-ins' state through Ardour's session file).
#  4. ardour7-export renders the session: it lasts the take, carries sound, and
#     differs from a snapshot with the plug-ins deactivated (Twirlix changes
#     what it is given).
#   tests/vst3/hosts/ardour.sh [PLUGIN_DIR]   (default build/linux/plugins)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
HERE=$ROOT/tests/vst3/hosts
PLUGINS=${1:-$ROOT/build/linux/plugins}
"$ROOT/run" deps "$ROOT/cmake/debian-packages-lv2-hosts.txt"
if [ ! -d "$PLUGINS/Twirlix.vst3" ] || [ ! -d "$PLUGINS/Quorlin.vst3" ]; then
  (cd "$ROOT" && cmake --preset linux >/dev/null && cmake --build --preset linux --target twirlix_vst3 quorlin_vst3)
fi

WORK=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] && echo "ardour-vst3: kept $WORK" || rm -rf "$WORK"' EXIT
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config XDG_CACHE_HOME=$WORK/home/.cache
mkdir -p "$WORK/vst3" "$XDG_CONFIG_HOME/ardour7"
# One time for every file and folder of the bundles: Ardour takes a scan
# cache entry (stamped with the binary's time) for stale when anything in the
# bundle is newer than it.
cp -r "$PLUGINS/Twirlix.vst3" "$PLUGINS/Quorlin.vst3" "$WORK/vst3/"
find "$WORK/vst3" -exec touch -h -d '2020-01-01 00:00:00' {} +
export VST3_PATH=$WORK/vst3
# Ardour looks for VST 3 bundles where its configuration says; the Dummy
# backend is hidden unless the configuration shows it.
cat >"$XDG_CONFIG_HOME/ardour7/config" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-vst3" value="$WORK/vst3"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML

# 1. Ardour's scanner (absolute paths: its cache is keyed by them).
for bundle in "$WORK/vst3/Twirlix.vst3" "$WORK/vst3/Quorlin.vst3"; do
  LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -f -v "$bundle" >"$WORK/scan.log" 2>&1 || {
    cat "$WORK/scan.log" >&2
    echo "ardour-vst3: the scanner failed on $(basename "$bundle")" >&2
    exit 1
  }
  grep -E 'Found Plugin|VST3Info|rror|arning' "$WORK/scan.log" | sed 's/^/ardour-vst3: scanner: /'
  grep -q 'Found Plugin' "$WORK/scan.log" || { echo "ardour-vst3: no plug-in found in $bundle" >&2; exit 1; }
done

# 2. and 3.
export SESSION_DIR=$WORK/session
for step in make reopen; do
  STEP=$step timeout 300 ardour7-lua "$HERE/ardour-check.lua" >"$WORK/lua-$step.log" 2>&1 || {
    cat "$WORK/lua-$step.log" >&2
    echo "ardour-vst3: ardour-check.lua ($step) failed" >&2
    exit 1
  }
  grep -E '^ardour-vst3:|rror|ssert' "$WORK/lua-$step.log" || true
done

# 4. The exports, with the plug-ins and without.
rms() { sox -V1 "$1" -n stat 2>&1 | awk '/^RMS +amplitude/ {print $3}'; }
for snap in vst3check vst3check-dry; do
  timeout 300 ardour7-export -b float -o "$WORK/$snap.wav" "$SESSION_DIR" "$snap" >"$WORK/export.log" 2>&1 || {
    cat "$WORK/export.log" >&2
    exit 1
  }
  echo "ardour-vst3: $snap exported: $(soxi -V1 -D "$WORK/$snap.wav") s, RMS $(rms "$WORK/$snap.wav")"
done
awk -v s="$(soxi -V1 -D "$WORK/vst3check.wav")" 'BEGIN { exit !(s > 1) }' || { echo "ardour-vst3: the export is too short" >&2; exit 1; }
awk -v r="$(rms "$WORK/vst3check.wav")" 'BEGIN { exit !(r > 0.01) }' || { echo "ardour-vst3: the export is silent" >&2; exit 1; }
sox -V1 -m -v 1 "$WORK/vst3check.wav" -v -1 "$WORK/vst3check-dry.wav" -t wav "$WORK/diff.wav"
diff_rms=$(rms "$WORK/diff.wav")
echo "ardour-vst3: active minus dry: RMS $diff_rms"
awk -v r="$diff_rms" 'BEGIN { exit !(r > 0.001) }' || { echo "ardour-vst3: FAULT: the plug-ins change nothing" >&2; exit 1; }
if grep -q 'FAULT' "$WORK/lua-make.log"; then
  echo "ardour-vst3: the checks above ran; a fault was found (FAULT above)" >&2
  exit 1
fi
echo "ardour-vst3: both bundles scanned, listed, loaded, parameters set and read back, a program applied, the transport rolled, the session saved, reopened with the values, and exported"
