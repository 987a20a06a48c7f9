#!/usr/bin/env bash
# Exports the demo scene and the test scenes in both formats, both forms and both up axes
# (export_table.sh), and checks every file with the Khronos glTF validator: 0 errors and 0
# warnings each.
# Usage: validate_exports.sh XFHOST OUT_DIR
set -euo pipefail
xfhost=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tool_check.sh"
command -v node > /dev/null || skip_or_fail "node is not installed"
[[ -f $here/node_modules/gltf-validator/package.json ]] ||
  skip_or_fail "the glTF validator is not installed: run npm ci in tests/gltf"

source "$here/export_table.sh"
export_table "$xfhost" "$out"
node "$here/validate.js" "${files[@]}"
