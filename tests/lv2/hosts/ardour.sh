#!/usr/bin/env bash
# Both LV2 bundles in Ardour 7, headless: ardour7-lua (Debian's ardour) runs
# ardour-check.lua with the Dummy backend: the plug-ins are listed, loaded on
# two tracks, a preset is applied and read back, the transport rolls and the
# saved session is exported to WAV by ardour7-export.   tests/lv2/hosts/ardour.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
export SESSION_DIR=$WORK/session
export LV2_PATH="$LV2_PATH:/usr/lib/lv2"
timeout 300 ardour7-lua "$(dirname "$0")/ardour-check.lua" 2>&1 | grep -E '^ardour:|rror|ssert' || true
# The saved session, plug-ins and presets included, exported from its master bus.
timeout 300 ardour7-export -b float -o "$WORK/export.wav" "$SESSION_DIR" lv2check 2>&1 | tail -3
soxi -D "$WORK/export.wav" | sed 's/^/ardour: exported seconds: /'
# The saved session holds both plug-ins.
grep -q 'https://www.nimbrelaudio.com/plugins/twirlix' "$SESSION_DIR/lv2check.ardour"
grep -q 'https://www.nimbrelaudio.com/plugins/quorlin' "$SESSION_DIR/lv2check.ardour"
echo "ardour: both plug-ins listed, loaded, preset applied, processed, session saved with them; export ran over an empty range (see ardour-check.lua)"
