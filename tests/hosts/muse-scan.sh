#!/usr/bin/env bash
# Runs Debian's MusE plug-in scanner on the built Linux plug-ins, as MusE does
# when it looks for VST plug-ins, and prints what it says about each file.
# A manual check against a real host, not part of `./run test`.
#
#   tests/hosts/muse-scan.sh [PLUGIN_DIR]     (default: build/linux/plugins)
#
# The scanner comes from the package list cmake/debian-packages-hosts.txt,
# installed with apt-get when missing. Exit status: 0 when the scanner
# described every plug-in file, 1 otherwise.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DIR=$(cd "${1:-$ROOT/build/linux/plugins}" && pwd)
LIST=$ROOT/cmake/debian-packages-hosts.txt

missing=()
for p in $(sed -e 's/#.*//' "$LIST" | awk 'NF {print $1}'); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "muse-scan: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

SCANNER=$(command -v muse_plugin_scan || dpkg -L muse | grep -m1 '/muse_plugin_scan$' || true)
if [ -z "$SCANNER" ] || [ ! -x "$SCANNER" ]; then
  echo "muse-scan: the package muse ships no muse_plugin_scan" >&2
  exit 1
fi
echo "muse-scan: $SCANNER ($(dpkg-query -W -f='${Version}' muse)) on $DIR"

# The scanner appends its findings to an existing file; -t 16 is MusE's type
# flag for Linux VST plug-ins, -p adds the ports (audio pins, parameters).
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
rc=0
shopt -s nullglob
files=("$DIR"/*.so)
if ((${#files[@]} == 0)); then
  echo "muse-scan: no .so files in $DIR" >&2
  exit 1
fi
for f in "${files[@]}"; do
  name=$(basename "$f" .so)
  : >"$OUT/$name.xml"
  echo "--- $name.so"
  "$SCANNER" -t 16 -p -f "$f" -o "$OUT/$name.xml" 2>&1 | sed 's/^/  scanner: /' || true
  sed 's/^/  /' "$OUT/$name.xml"
  if grep -q '<uniqueID>' "$OUT/$name.xml"; then
    echo "=== $name.so: accepted"
  else
    echo "=== $name.so: NOT accepted"
    rc=1
  fi
done
exit $rc
