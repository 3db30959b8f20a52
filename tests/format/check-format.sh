#!/usr/bin/env bash
# The tree follows the house style (.clang-format at the root): clang-format
# would change no line of any C++ source git tracks.   check-format.sh SOURCE_DIR
set -euo pipefail
cd "${1:?usage: check-format.sh SOURCE_DIR}"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ((${#files[@]} == 0)); then
  echo "check-format: git lists no C++ source here" >&2
  exit 1
fi
clang-format --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} files follow .clang-format"
