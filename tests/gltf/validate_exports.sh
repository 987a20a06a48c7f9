#!/usr/bin/env bash
# Exports the demo scene and the test scenes in both formats, both forms and both up axes, and
# checks every file with the Khronos glTF validator: 0 errors and 0 warnings each.
# Usage: validate_exports.sh XFHOST OUT_DIR
set -euo pipefail
xfhost=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tool_check.sh"
command -v node > /dev/null || skip_or_fail "node is not installed"
[[ -f $here/node_modules/gltf-validator/package.json ]] ||
  skip_or_fail "the glTF validator is not installed: run npm ci in tests/gltf"

rm -rf "$out"
mkdir -p "$out"
"$xfhost" demo --out "$out/demo" > /dev/null
files=()
export_one() {  # FILE SCENE OPTIONS...
  local file=$1 scene=$2
  shift 2
  # The one-node form warns where it strays; that is expected here.
  "$xfhost" export "$scene" -o "$file" "$@" > /dev/null 2> "$file.log" ||
    { cat "$file.log"; echo "FAILED: xfhost export $scene -o $file $*"; exit 1; }
  files+=("$file")
}
for scene in "$out/demo/demo.json" "$out/demo/demo.xfs" "$here"/scenes/*.json; do
  name=$(basename "$scene")
  name=${name/./_}
  for ext in gltf glb; do
    for up in z y; do
      export_one "$out/$name-$up.$ext" "$scene" --up "$up"
      export_one "$out/$name-$up-flat.$ext" "$scene" --up "$up" --flat
    done
  done
done
export_one "$out/demo-one-node.glb" "$out/demo/demo.json" --node smooth
export_one "$out/demo-range.gltf" "$out/demo/demo.json" --range 100:5000 --step 70
export_one "$out/demo-single-time.gltf" "$out/demo/demo.json" --range 2400:2400
node "$here/validate.js" "${files[@]}"
