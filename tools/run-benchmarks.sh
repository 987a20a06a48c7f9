#!/usr/bin/env bash
# Builds the release preset and runs the benchmarks, which close with our times, the peers'
# and the ratios; then times `xfhost pow` on a million generated lines (one exponent and
# eight, on one thread and on every core) against its peer, Eigen's log/exp on the same lines
# in the same format (xf_eigen_pow), and `xfhost export` of one node with 955,201
# samples of each class; and closes with the goals of decomposing once and raising many
# times, all from this one run. Arguments go to the benchmark binary (for example
# --benchmark_filter=AffinePow).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release > /dev/null
cmake --build --preset release --target xf_bench xf_eigen_pow xfhost

lines=${XF_POW_LINES:-1000000}
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A random affine matrix into r[0..11] (rows 0-2, then the translation): a rotation up to
# 170 degrees about a random axis, row scales 0.5 to 2, a translation within 10.
matrix='function matrix(   x, y, z, l, a, c, s, t, i, j, k) {
  x = rand()*2-1; y = rand()*2-1; z = rand()*2-1; l = sqrt(x*x+y*y+z*z); x/=l; y/=l; z/=l;
  a = (rand()*2-1) * 2.967; c = cos(a); s = sin(a); t = 1-c;
  r[0]=t*x*x+c; r[1]=t*x*y+s*z; r[2]=t*x*z-s*y; r[3]=t*x*y-s*z; r[4]=t*y*y+c; r[5]=t*y*z+s*x;
  r[6]=t*x*z+s*y; r[7]=t*y*z-s*x; r[8]=t*z*z+c;
  for (i = 0; i < 3; ++i) { k = 0.5 + 1.5*rand(); for (j = 0; j < 3; ++j) r[3*i+j] *= k; }
  r[9] = rand()*20-10; r[10] = rand()*20-10; r[11] = rand()*20-10 }'

awk -v N="$lines" "$matrix"'
BEGIN { srand(7); for (n = 0; n < N; ++n) { matrix();
  printf "%.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g\n", r[0], r[1], r[2],
    r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11] } }' > "$work/in.txt"

# One node with a key every 29 frames and one at frame 955,200: exported a frame at a time
# from the first key to the last, that is 955,201 samples (every key falls on a frame).
scene() {
  awk -v C="$1" -v F=955200 "$matrix"'
  BEGIN { srand(11);
    printf "{\"ticks_per_frame\": 160, \"nodes\": [{\"name\": \"node\", \"controller\": \"%s\", ", C;
    printf "\"keys\": [\n";
    for (f = 0; ; f += 29) { if (f > F) f = F; matrix();
      printf "%s{\"frame\": %d, \"matrix\": [[%.7g, %.7g, %.7g], [%.7g, %.7g, %.7g], ", \
        (f ? "," : ""), f, r[0], r[1], r[2], r[3], r[4], r[5];
      printf "[%.7g, %.7g, %.7g], [%.7g, %.7g, %.7g]]}\n", r[6], r[7], r[8], r[9], r[10], r[11];
      if (f == F) break }
    print "]}]}" }'
}
scene "Linear Transform" > "$work/linear.json"
scene "Smooth Transform" > "$work/smooth.json"

build/release/bin/xf_bench "$@" | tee "$work/bench.txt"

# Seconds and peak memory (KiB, where GNU time is installed) of one command reading the
# file $1; its output goes to $work/out.txt.
timed() {
  local input=$1 start end
  shift
  start=$(date +%s.%N)
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f %M -o "$work/rss" "$@" < "$input" > "$work/out.txt"
  else
    "$@" < "$input" > "$work/out.txt"
    echo "?" > "$work/rss"
  fi
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" -v m="$(cat "$work/rss")" 'BEGIN { printf "%.3f %s\n", b - a, m }'
}
pow() { timed "$work/in.txt" build/release/bin/xfhost pow "$@"; }
# The peer on the same lines into the file $1, its output checked for a line per matrix and
# each of the $2 exponents.
peer() {
  local times=$1 count=$2
  shift 2
  timed "$work/in.txt" build/release/bin/xf_eigen_pow "$@" > "$times"
  [[ $(wc -l < "$work/out.txt") -eq $((lines * count)) ]] ||
    { echo "xf_eigen_pow wrote $(wc -l < "$work/out.txt") lines" >&2; exit 1; }
}
# Nanoseconds of one AffinePow call on the first 1024 of the lines, by the benchmark binary.
call_ns() {
  XF_BENCH_POW_INPUT="$work/in.txt" build/release/bin/xf_bench \
    --benchmark_filter='^AffinePow/pow_lines/mode0$' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2> "$work/call_ns.err" |
    sed -n 's/^Goal 4: AffinePow on the xfhost pow lines: \([0-9]*\) ns a call$/\1/p'
}

# The power call and one exponent before and after eight, so that a change of the machine's
# load during the runs moves both sides of each ratio alike; each side is the mean of two.
callBefore=$(call_ns)
eights=0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8
read -r first rss1 < <(pow --exponent 0.5)
peer "$work/peer1.txt" 1 --exponent 0.5
read -r eight rss8 < <(pow --exponent $eights)
peer "$work/peer8.txt" 8 --exponent $eights
read -r again _ < <(pow --exponent 0.5)
read -r peerOne _ < "$work/peer1.txt"
read -r peerEight _ < "$work/peer8.txt"
callAfter=$(call_ns)
one=$(awk -v a="$first" -v b="$again" 'BEGIN { printf "%.3f", (a + b) / 2 }')
call=$(awk -v a="$callBefore" -v b="$callAfter" \
  'BEGIN { if (a != "" && b != "") printf "%.0f", (a + b) / 2 }')
read -r many rssN < <(pow --exponent 0.5 --jobs "$cores")
awk -v n="$lines" -v one="$one" -v eight="$eight" -v many="$many" -v cores="$cores" \
    -v rss1="$rss1" -v rss8="$rss8" -v rssN="$rssN" -v call="$call" -v peerOne="$peerOne" \
    -v peerEight="$peerEight" 'BEGIN {
  line = one / n * 1e9;
  printf "\nGoal 4: xfhost pow on %d lines\n", n;
  printf "  one thread: %.2f s (mean of a run before and after the eight exponents), %.0f ns\n",
         one, line;
  printf "    a line, peak %s KiB\n", rss1;
  if (call == "") {
    printf "  (AffinePow on these lines was not benchmarked in this run: no throughput ratio)\n";
  } else {
    printf "  one power call on these lines (AffinePow, benchmarked before and after): %.0f ns\n",
           call;
    printf "  throughput / single-call throughput = %.3f (at least 0.8: %s)\n", call / line,
           ((call / line) >= 0.8 ? "met" : "NOT met");
  }
  printf "  --jobs %d: %.2f s, peak %s KiB, %.1fx one thread (%.2f of linear)\n", cores, many,
         rssN, one / many, one / many / cores;
  printf "  eight exponents: %.2f s, %.0f ns a line, peak %s KiB; each exponent after the\n",
         eight, eight / n * 1e9, rss8;
  printf "  first, its output line included: %.0f ns\n", (eight - one) / 7 / n * 1e9;
  printf "  peer, Eigen log/exp on the same lines and format (the log once a matrix), one\n";
  printf "    thread: one exponent %.2f s, %.0f ns a line; eight %.2f s\n", peerOne,
         peerOne / n * 1e9, peerEight;
  printf "  xfhost pow vs the log/exp pipeline: %.2fx its speed with one exponent (ahead: %s),\n",
         peerOne / one, (peerOne > one ? "met" : "NOT met");
  printf "    %.2fx with eight\n", peerEight / eight }' \
  | tee "$work/pow.txt"

# Export of one node: the whole, and the load alone (one sample), for each class.
export_node() {
  timed /dev/null build/release/bin/xfhost export "$@" -o "$work/out.glb" > "$work/timed.txt"
  rm -f "$work/out.glb"
}
printf "\nGoal 6: xfhost export of one node, 955,201 samples (a frame at a time through\n" \
  | tee "$work/export.txt"
printf "  segments of 29 frames), written as .glb\n" | tee -a "$work/export.txt"
for class in Linear Smooth; do
  scene="$work/${class,,}.json"
  export_node "$scene"
  read -r whole rss < "$work/timed.txt"
  grep -q " 955201 samples " "$work/out.txt" || { cat "$work/out.txt" >&2; exit 1; }
  export_node "$scene" --range 0:0
  read -r load _ < "$work/timed.txt"
  awk -v c="$class" -v whole="$whole" -v load="$load" -v rss="$rss" \
      -v keys="$(grep -c '"frame"' "$scene")" 'BEGIN {
    printf "  %s: %.2f s, of which %.2f s loading the %d keys; %.0f ns a sample after the\n",
           c, whole, load, keys, (whole - load) / 955201 * 1e9;
    printf "    load; peak %s KiB\n", rss }' | tee -a "$work/export.txt"
done

ratio=$(awk -v one="$one" -v eight="$eight" 'BEGIN { printf "%.2f", eight / one }')
echo
echo "Goals of decomposing once and raising many times, in this run:"
grep '^Goal 6: \(Linear\|Smooth\) playback' "$work/bench.txt" ||
  echo "Goal 6: playback not measured in this run"
awk -v r="$ratio" -v one="$one" -v eight="$eight" 'BEGIN {
  printf "Goal 6: xfhost pow with 8 exponents %.2f s = %.2f x the time of 1 (%.2f s) (at most 2.5: %s)\n",
         eight, r, one, (r <= 2.5 ? "met" : "NOT met") }'
sed -n 's/^  \(Linear\|Smooth\): \([0-9.]*\) s, .*/Goal 6: export of 955,201 samples, \1 node: \2 s/p' \
  "$work/export.txt"
