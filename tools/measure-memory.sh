#!/usr/bin/env bash
# Peak memory of `xfhost eval` and `xfhost export` at two sizes of the same job, and so what
# each value or sample adds: eval of 10 nodes to csv, json and text over 24,001 and 240,001
# ticks, and export of one node of each class a tick at a time over 24,001 and 240,001
# samples, both also on every core. Peaks are GNU time's maximum resident set size.
# Usage: tools/measure-memory.sh [XFHOST [EXTRA-ARGUMENT...]]; the default is the release
# build's, which is built first. Extra arguments go after each command's name (a --module for
# another build, say), so that builds can be set side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -eq 0 ]]; then
  cmake --preset release > /dev/null
  cmake --build --preset release --target xfhost transform_controllers > /dev/null
  set -- build/release/bin/xfhost
fi
xfhost=$1
shift
extra=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# N nodes, Linear and Smooth in turn, keyed every K ticks from 0 to L with seeded random
# rotations, scales of 0.5 to 2 and translations within 10.
awk -v N=10 -v L=240000 -v K=1600 '
function matrix(   x, y, z, l, a, c, s, t, i, j, k) {
  x = rand()*2-1; y = rand()*2-1; z = rand()*2-1; l = sqrt(x*x+y*y+z*z); x/=l; y/=l; z/=l;
  a = (rand()*2-1) * 2.967; c = cos(a); s = sin(a); t = 1-c;
  r[0]=t*x*x+c; r[1]=t*x*y+s*z; r[2]=t*x*z-s*y; r[3]=t*x*y-s*z; r[4]=t*y*y+c; r[5]=t*y*z+s*x;
  r[6]=t*x*z+s*y; r[7]=t*y*z-s*x; r[8]=t*z*z+c;
  for (i = 0; i < 3; ++i) { k = 0.5 + 1.5*rand(); for (j = 0; j < 3; ++j) r[3*i+j] *= k; }
  r[9] = rand()*20-10; r[10] = rand()*20-10; r[11] = rand()*20-10 }
BEGIN { srand(11); printf "{\"ticks_per_frame\": 160, \"nodes\": [";
  for (n = 0; n < N; ++n) {
    printf "%s{\"name\": \"node %d\", \"controller\": \"%s\", \"keys\": [\n", (n ? "," : ""), n,
      (n % 2 ? "Smooth Transform" : "Linear Transform");
    for (t = 0; ; t += K) { if (t > L) t = L; matrix();
      printf "%s{\"time\": %d, \"matrix\": [[%.7g, %.7g, %.7g], [%.7g, %.7g, %.7g], ",
        (t ? "," : ""), t, r[0], r[1], r[2], r[3], r[4], r[5];
      printf "[%.7g, %.7g, %.7g], [%.7g, %.7g, %.7g]]}\n", r[6], r[7], r[8], r[9], r[10], r[11];
      if (t == L) break }
    printf "]}" }
  print "]}" }' > "$work/scene.json"

# Seconds, peak KiB and output bytes of one command, whose output goes to $work/out.EXT.
measure() {
  local command=$1 out=$work/out.$2
  shift 2
  rm -f "$out"
  /usr/bin/time -f "%e %M" -o "$work/time" "$xfhost" "$command" "${extra[@]}" "$@" -o "$out" \
    > /dev/null
  echo "$(cat "$work/time") $(stat -c %s "$out")"
}

row() {  # what, small and large runs' "seconds KiB bytes", the count of each
  awk -v what="$1" -v a="$2" -v b="$3" -v n1="$4" -v n2="$5" -v unit="$6" 'BEGIN {
    split(a, x, " "); split(b, y, " ");
    printf "| %s | %.2f s, %d KiB | %.2f s, %d KiB (%.0f MB out) | %.1f bytes a %s |\n",
      what, x[1], x[2], y[1], y[2], y[3] / 1e6, (y[2] - x[2]) * 1024 / (n2 - n1), unit }'
}

echo "| job | 24,001 | 240,001 | growth |"
echo "|---|---|---|---|"
for format in csv json text; do
  for jobs in 1 0; do
    small=$(measure eval "$format" "$work/scene.json" --range 0:24000 --format "$format" --jobs "$jobs" \
      --max-samples 100000000)
    large=$(measure eval "$format" "$work/scene.json" --range 0:240000 --format "$format" --jobs "$jobs" \
      --max-samples 100000000)
    row "eval, 10 nodes, $format, --jobs $jobs" "$small" "$large" 240010 2400010 value
  done
done
for node in 0 1; do
  class=$([[ $node == 0 ]] && echo Linear || echo Smooth)
  for jobs in 1 0; do
    small=$(measure export glb "$work/scene.json" --node "node $node" --step 1 --range 0:24000 \
      --jobs "$jobs")
    large=$(measure export glb "$work/scene.json" --node "node $node" --step 1 --range 0:240000 \
      --jobs "$jobs")
    row "export, one $class node, .glb, --jobs $jobs" "$small" "$large" 24001 240001 sample
  done
done
