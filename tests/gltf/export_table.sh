# Sourced by the checks that read every exported file: exports the demo scene and the test
# scenes in both formats, both forms and both up axes, from scene JSON and from a scene file,
# and a few options. Fills `files` and writes OUT/files.tsv, a line per file: the file, its
# scene, its up axis and the log of its export (where the one-node form says it strays).
# Usage: export_table XFHOST OUT
export_table() {
  local xfhost=$1 out=$2
  rm -rf "$out"
  mkdir -p "$out"
  "$xfhost" demo --out "$out/demo" > /dev/null
  files=()
  : > "$out/files.tsv"
  export_one() {  # FILE SCENE UP OPTIONS...
    local file=$1 scene=$2 up=$3
    shift 3
    # The one-node form warns where it strays; that is expected here.
    "$xfhost" export "$scene" -o "$file" --up "$up" "$@" > /dev/null 2> "$file.log" ||
      { cat "$file.log"; echo "FAILED: xfhost export $scene -o $file --up $up $*"; exit 1; }
    files+=("$file")
    printf '%s\t%s\t%s\t%s\n' "$file" "$scene" "$up" "$file.log" >> "$out/files.tsv"
  }
  local scene name ext up
  for scene in "$out/demo/demo.json" "$out/demo/demo.xfs" "$here"/scenes/*.json; do
    name=$(basename "$scene")
    name=${name/./_}
    for ext in gltf glb; do
      for up in z y; do
        export_one "$out/$name-$up.$ext" "$scene" "$up"
        export_one "$out/$name-$up-flat.$ext" "$scene" "$up" --flat
      done
    done
  done
  export_one "$out/demo-one-node.glb" "$out/demo/demo.json" z --node smooth
  export_one "$out/demo-range.gltf" "$out/demo/demo.json" z --range 100:5000 --step 70
  export_one "$out/demo-single-time.gltf" "$out/demo/demo.json" z --range 2400:2400
}
