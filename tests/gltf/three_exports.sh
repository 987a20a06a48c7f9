#!/usr/bin/env bash
# Exports the table of export_table.sh and plays every file with three.js (three_playback.mjs),
# with the three.js of the viewer, pinned by web/package-lock.json.
# Usage: three_exports.sh XFHOST OUT_DIR
set -euo pipefail
xfhost=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
web=$(cd "$here/../../web" && pwd)
source "$here/tool_check.sh"
command -v node > /dev/null || skip_or_fail "node is not installed"
[[ -f $web/node_modules/three/package.json ]] ||
  skip_or_fail "three.js is not installed: run npm ci in web/ (the build does where it finds npm)"

source "$here/export_table.sh"
export_table "$xfhost" "$out"
node "$here/three_playback.mjs" "$xfhost" "$out/files.tsv"
