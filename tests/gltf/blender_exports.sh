#!/usr/bin/env bash
# Exports scenes with non-uniform scale, shear and mirrors, keyed with both controller
# classes, imports each file into Blender and compares every shape's world matrix with
# `xfhost eval` at every frame and halfway between frames (blender_roundtrip.py).
# Usage: blender_exports.sh XFHOST OUT_DIR
set -euo pipefail
xfhost=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tool_check.sh"
command -v blender > /dev/null ||
  skip_or_fail "blender is not installed: apt-get install -y blender (about 1 GB) runs this check"

rm -rf "$out"
mkdir -p "$out"
"$xfhost" demo --out "$out/demo" > /dev/null
failed=0
check() {  # FILE SCENE [--flat]
  local file=$1 scene=$2
  shift 2
  "$xfhost" export "$scene" -o "$file" "$@" > /dev/null
  # Blender prints its own start-up lines; keep the script's.
  if ! blender -b --factory-startup --python-exit-code 1 --python "$here/blender_roundtrip.py" \
      -- "$file" "$scene" "$xfhost" "$@" > "$file.log" 2>&1; then
    failed=1
    cat "$file.log"
  else
    grep -E "^(  |$file)" "$file.log" || true
  fi
}
check "$out/demo.gltf" "$out/demo/demo.json"
check "$out/shear_mirror.glb" "$here/scenes/shear_mirror.json"
check "$out/several.gltf" "$here/scenes/several.json"
check "$out/rigid-flat.glb" "$here/scenes/rigid.json" --flat
# Names that clash with a shape's and a rate of 24 frames per second.
check "$out/clash.glb" "$here/scenes/clash.json"
if ((failed)); then
  echo "FAILED: Blender does not reproduce the exported motion"
  exit 1
fi
echo "Blender reproduces every exported motion"
