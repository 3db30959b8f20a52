#!/usr/bin/env bash
# Both LV2 bundles in jalv, headless: a private JACK server with the dummy
# driver (no sound card), jalv's console driving each plug-in: list the
# presets, apply one, set a control, and the plug-in runs in the JACK cycle
# meanwhile; the console's answers are checked, and that nothing complained.   tests/lv2/hosts/jalv.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
export JACK_DEFAULT_SERVER=nimbrel-lv2-$$
jackd --no-realtime -d dummy -r 48000 -p 256 >"$WORK/jackd.log" 2>&1 &
jackd_pid=$!
trap 'kill "$jackd_pid" 2>/dev/null; wait "$jackd_pid" 2>/dev/null; rm -rf "$WORK"' EXIT
sleep 2

session() { # URI COMMANDS... : one command a second, then end of input
  local uri=$1
  shift
  { sleep 1; for c in "$@"; do printf '%s\n' "$c"; sleep 1; done; } | timeout 60 jalv "$uri" 2>&1
}
expect() { # TEXT FILE
  grep -qF -- "$1" "$2" || { echo "jalv: missing '$1'" >&2; cat "$2" >&2; exit 1; }
}
quiet() { # FILE : neither jalv nor lilv complained about the bundle
  if grep -i -E 'warn|error|fail|unknown|invalid' "$1"; then
    echo "jalv: complaints above" >&2
    exit 1
  fi
}

session "$TWIRLIX" presets "preset $TWIRLIX#preset-old_spin" controls "set lfo_speed 3" controls >"$WORK/twirlix.txt"
cat "$WORK/twirlix.txt"
expect "Sample rate:  48000 Hz" "$WORK/twirlix.txt"
for p in mono_spin space_spin stereo_spin distance_spin special_spin old_spin; do
  expect "$TWIRLIX#preset-$p" "$WORK/twirlix.txt"
done
expect "process_type = 10.000000" "$WORK/twirlix.txt" # Old Spin applied
expect "lfo_speed = 1.700000" "$WORK/twirlix.txt"
expect "lfo_speed = 3.000000" "$WORK/twirlix.txt"
quiet "$WORK/twirlix.txt"

session "$QUORLIN" presets "preset $QUORLIN#preset-default" "set mode 1" controls >"$WORK/quorlin.txt"
cat "$WORK/quorlin.txt"
expect "$QUORLIN#preset-default (Default)" "$WORK/quorlin.txt"
expect "mode = 1.000000" "$WORK/quorlin.txt"
quiet "$WORK/quorlin.txt"
echo "jalv: both plug-ins loaded, presets listed and applied, controls set"
