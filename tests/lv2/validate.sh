#!/usr/bin/env bash
# Checks the built LV2 bundles: their Turtle files against the LV2 schemas of
# lv2-dev (sord_validate), and that lv2info lists every port and preset.
#   tests/lv2/validate.sh PLUGIN_DIR
set -euo pipefail
dir=${1:?usage: validate.sh PLUGIN_DIR}
mapfile -t schemas < <(dpkg -L lv2-dev | grep -E '^/usr/lib/lv2/.*\.ttl$')
sord_validate "${schemas[@]}" "$dir"/Twirlix.lv2/*.ttl "$dir"/Quorlin.lv2/*.ttl

# A folder with just the two bundles (the plug-in folder also holds the .so files).
path=$(mktemp -d)
trap 'rm -rf "$path"' EXIT
ln -s "$dir/Twirlix.lv2" "$dir/Quorlin.lv2" "$path/"
export LV2_PATH="$path"
check() { # URI PORTS PRESETS...
  local uri=$1 ports=$2 info
  shift 2
  info=$(lv2info "$uri")
  local found
  found=$(grep -c '^	Port [0-9]*:' <<<"$info" || true)
  [ "$found" -eq "$ports" ] || { echo "validate: $uri lists $found ports, not $ports" >&2; exit 1; }
  for preset in "$@"; do
    grep -qx "	         $preset" <<<"$info" || { echo "validate: $uri lacks preset '$preset'" >&2; exit 1; }
  done
  echo "validate: $uri: $ports ports, $# presets"
}
check https://www.nimbrelaudio.com/plugins/twirlix 8 \
  "Mono Spin" "Space Spin" "Stereo Spin" "Distance Spin" "Special Spin" "Old Spin"
check https://www.nimbrelaudio.com/plugins/quorlin 7 "Default"
