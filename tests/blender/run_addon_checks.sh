#!/usr/bin/env bash
# Installs the add-on as the README says (blender/install_addon.py) into a Blender user folder
# of its own under OUT_DIR, then runs the headless checks of this folder in fresh Blender
# processes. Skips without Blender, except where XF_REQUIRE_GLTF_TOOLS=1 (as in CI).
# Usage: run_addon_checks.sh XFHOST BUILD_DIR OUT_DIR
set -euo pipefail
xfhost=$1
build=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gltf/tool_check.sh"
command -v blender > /dev/null ||
  skip_or_fail "blender is not installed (apt-get install --no-install-recommends blender)"

rm -rf "$out"
mkdir -p "$out/files"
export BLENDER_USER_SCRIPTS=$out/scripts BLENDER_USER_CONFIG=$out/config PYTHONDONTWRITEBYTECODE=1
blender -b --factory-startup --python-exit-code 1 --python "$here/../../blender/install_addon.py" \
  -- "$build" --no-enable > "$out/install.log" 2>&1 || { cat "$out/install.log"; exit 1; }
"$xfhost" demo --out "$out/demo" > /dev/null

failed=0
run() {  # LOG BLENDER_ARGUMENTS... -- SCRIPT_ARGUMENTS...
  local log=$out/$1
  shift
  # Blender prints its own lines; keep the scripts' own and any trace.
  if blender -b --factory-startup --python-exit-code 1 "$@" > "$log" 2>&1; then
    grep -E "^(  |[a-z_]+\.py: )" "$log" || true
  else
    failed=1
    cat "$log"
  fi
}
run motion.log --python "$here/addon_motion.py" -- "$out" "$xfhost"
run baked.log "$out/baked.blend" --python "$here/addon_baked.py" -- "$out" "$xfhost"
run reopen.log --python "$here/addon_reopen.py" -- "$out" "$xfhost"
run files.log --python "$here/addon_files.py" -- "$out/files" "$xfhost" \
  "$here/scenes/out_of_range.json" "$here/../gltf/scenes/shear_mirror.json" \
  "$here/../gltf/scenes/several.json" "$out/demo/demo.json"
run habits.log --python "$here/addon_habits.py" -- "$out" "$xfhost"
run errors.log --python "$here/addon_rig_errors.py" -- "$out" "$xfhost"
run editor_keys.log --python "$here/addon_editor_keys.py" -- "$out" "$xfhost"
run gltf.log --python "$here/addon_gltf.py" -- "$out" "$xfhost"
run notes.log --python "$here/addon_notes.py" -- "$out"
# The zip, in a Blender user folder of its own.
zip=("$build"/affine_controllers-*.zip)
BLENDER_USER_SCRIPTS=$out/zip/scripts BLENDER_USER_CONFIG=$out/zip/config \
  run zip.log --python "$here/addon_zip.py" -- "${zip[0]}"
if ((failed)); then
  echo "FAILED: the Blender add-on"
  exit 1
fi
echo "The Blender add-on passes its checks"
