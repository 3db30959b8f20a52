# Shared by the host recipes: the tree, the plug-in folder, a folder that holds
# only the two bundles (LV2_PATH), and the recipes' packages installed when
# missing (cmake/debian-packages-lv2-hosts.txt, through ./run deps).
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
PLUGINS=${PLUGINS:-$ROOT/build/linux/plugins}
"$ROOT/run" deps "$ROOT/cmake/debian-packages-lv2-hosts.txt"
if [ ! -f "$PLUGINS/Twirlix.lv2/manifest.ttl" ] || [ ! -f "$PLUGINS/Quorlin.lv2/manifest.ttl" ]; then
  (cd "$ROOT" && cmake --preset linux >/dev/null &&
    cmake --build --preset linux --target twirlix_lv2 quorlin_lv2 twirlix_plugin quorlin_plugin vsthost)
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/lv2"
ln -s "$PLUGINS/Twirlix.lv2" "$PLUGINS/Quorlin.lv2" "$WORK/lv2/"
export LV2_PATH="$WORK/lv2"
TWIRLIX=https://www.nimbrelaudio.com/plugins/twirlix
QUORLIN=https://www.nimbrelaudio.com/plugins/quorlin
