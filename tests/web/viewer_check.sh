#!/usr/bin/env bash
# Writes the viewer's page of the demo scene and the glTF test scenes (one of them in the
# one-node form, one Y-up) and opens each in headless Chromium from file:// (viewer_check.mjs):
# the page's report must give xfhost eval's matrices at every frame, with no request leaving
# the page and no console error.
# Usage: viewer_check.sh XFHOST OUT_DIR   (Chromium: on PATH, or the program XF_CHROMIUM names)
set -euo pipefail
xfhost=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
web=$(cd "$here/../../web" && pwd)
source "$here/../gltf/tool_check.sh"
command -v node > /dev/null || skip_or_fail "node is not installed"
[[ -f $web/node_modules/puppeteer-core/package.json ]] ||
  skip_or_fail "puppeteer-core is not installed: run npm ci in web/ (the build does where it finds npm)"
browser=${XF_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[[ -n $browser ]] ||
  skip_or_fail "Chromium is not installed: apt-get install -y chromium, or set XF_CHROMIUM"

rm -rf "$out"
mkdir -p "$out"
"$xfhost" demo --out "$out/demo" > /dev/null
: > "$out/pages.tsv"
view() {  # PAGE SCENE UP OPTIONS...
  local page=$1 scene=$2 up=$3
  shift 3
  if ! "$xfhost" view "$scene" -o "$page" --up "$up" "$@" > /dev/null 2> "$page.log"; then
    cat "$page.log"
    grep -q "the viewer is not built" "$page.log" && skip_or_fail "this xfhost has no viewer"
    echo "FAILED: xfhost view $scene -o $page --up $up $*"
    exit 1
  fi
  printf '%s\t%s\t%s\t%s\n' "$page" "$scene" "$up" "$page.log" >> "$out/pages.tsv"
}
view "$out/demo.html" "$out/demo/demo.json" z
for scene in "$here"/../gltf/scenes/*.json; do
  view "$out/$(basename "$scene" .json).html" "$scene" z
done
view "$out/shear_mirror-flat.html" "$here/../gltf/scenes/shear_mirror.json" z --flat
view "$out/several-y.html" "$here/../gltf/scenes/several.json" y
node "$here/viewer_check.mjs" "$xfhost" "$browser" "$out/pages.tsv" "$out"
