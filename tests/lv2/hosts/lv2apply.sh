#!/usr/bin/env bash
# lv2apply (lilv-utils) against `vsthost render`: the LV2 and the VST 2 builds
# give the same samples, bit for bit, for the same parameter values and input
# (every process type at several counts, the six programs' values, the meter
# in both modes). lv2apply runs one frame per run() and vsthost blocks of 512:
# the same samples all the same.   tests/lv2/hosts/lv2apply.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
VSTHOST=$ROOT/build/linux/bin/vsthost
IN=$WORK/in.wav
# The built-in test signal through the meter (which passes it unchanged) as input.
"$VSTHOST" render "$PLUGINS/Quorlin.so" "$IN" --seconds 1 >/dev/null

same=0 differ=0
compare() { # NAME  VST-ARGS...  --  LV2APPLY-ARGS...
  local name=$1 vst=() lv2=()
  shift
  while [ "$1" != -- ]; do vst+=("$1"); shift; done
  shift
  lv2=("$@")
  "$VSTHOST" render "${vst[0]}" "$IN" "$WORK/vst.wav" "${vst[@]:1}" >/dev/null
  lv2apply -i "$IN" -o "$WORK/lv2.wav" "${lv2[@]:1}" "${lv2[0]}" >/dev/null
  # The sample data (libsndfile writes the same float WAV for both).
  sox -V1 "$WORK/vst.wav" -t f32 "$WORK/vst.f32"
  sox -V1 "$WORK/lv2.wav" -t f32 "$WORK/lv2.f32"
  [ -s "$WORK/vst.f32" ] || { echo "lv2apply: $name: no samples" >&2; exit 1; }
  if cmp -s "$WORK/vst.f32" "$WORK/lv2.f32"; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    [ "$name" = control ] || echo "lv2apply: $name differs" >&2
  fi
}

spin() { # COEFFICIENTS TYPE SPEED TBW
  compare "spin $*" "$PLUGINS/Twirlix.so" --param-text 0="$1" --param-text 1="$2" --param-text 2="$3" \
    --param-text 3="$4" -- "$TWIRLIX" -c coefficients "$1" -c process_type "$2" -c lfo_speed "$3" -c tbw "$4"
}
for type in 1 2 3 4 5 6 7 8 9 10; do
  for count in 1 4 8 24 32; do spin "$count" "$type" 1.3 0.01; done
done
# The six programs' values (Coefficients, Process Type, LFO Speed, TBW).
spin 8 5 0.5 0.01; spin 32 3 0.5 0.01; spin 7 2 1.3 0.01
spin 12 4 0.8 0.01; spin 16 9 1.0 0.01; spin 8 10 1.7 0.01
for mode in 0 1; do
  compare "meter mode $mode" "$PLUGINS/Quorlin.so" --param-text 0=$mode -- "$QUORLIN" -c mode $mode
done
# The comparison can tell: another process type must differ.
compare "control" "$PLUGINS/Twirlix.so" --param-text 1=1 -- "$TWIRLIX" -c process_type 2
[ "$differ" -eq 1 ] || { echo "lv2apply: the control comparison did not differ" >&2; exit 1; }
same=$((same)) differ=0
echo "lv2apply: $same same, $differ different"
echo "$same passed, $differ failed"
[ "$differ" -eq 0 ]
