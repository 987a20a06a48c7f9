#!/usr/bin/env bash
# Builds the release preset and runs the benchmarks, which close with our times, the peers'
# and the ratios; then times `xfhost pow` on a million generated lines, on one thread and on
# every core. Arguments go to the benchmark binary (for example --benchmark_filter=AffinePow).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release > /dev/null
cmake --build --preset release --target xf_bench xfhost
build/release/bin/xf_bench "$@"

lines=${XF_POW_LINES:-1000000}
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Rotations up to 170 degrees about random axes, row scales 0.5 to 2, translations within 10.
awk -v N="$lines" 'BEGIN { srand(7); for (n = 0; n < N; ++n) {
  x = rand()*2-1; y = rand()*2-1; z = rand()*2-1; l = sqrt(x*x+y*y+z*z); x/=l; y/=l; z/=l;
  a = (rand()*2-1) * 2.967; c = cos(a); s = sin(a); t = 1-c;
  r[0]=t*x*x+c; r[1]=t*x*y+s*z; r[2]=t*x*z-s*y; r[3]=t*x*y-s*z; r[4]=t*y*y+c; r[5]=t*y*z+s*x;
  r[6]=t*x*z+s*y; r[7]=t*y*z-s*x; r[8]=t*z*z+c;
  for (i = 0; i < 3; ++i) { k = 0.5 + 1.5*rand(); for (j = 0; j < 3; ++j) r[3*i+j] *= k; }
  printf "%.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g %.7g\n", r[0], r[1], r[2],
    r[3], r[4], r[5], r[6], r[7], r[8], rand()*20-10, rand()*20-10, rand()*20-10 } }' \
  > "$work/in.txt"

# Seconds and peak memory (KiB, where GNU time is installed) of one xfhost pow run.
run() {
  local start end
  start=$(date +%s.%N)
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f %M -o "$work/rss" build/release/bin/xfhost pow "$@" < "$work/in.txt" > "$work/out.txt"
  else
    build/release/bin/xfhost pow "$@" < "$work/in.txt" > "$work/out.txt"
    echo "?" > "$work/rss"
  fi
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" -v m="$(cat "$work/rss")" 'BEGIN { printf "%.3f %s\n", b - a, m }'
}

read -r one rss1 < <(run --exponent 0.5)
read -r two _ < <(run --exponent 0.5,0.5)
read -r many rssN < <(run --exponent 0.5 --jobs "$cores")
awk -v n="$lines" -v one="$one" -v two="$two" -v many="$many" -v cores="$cores" \
    -v rss1="$rss1" -v rssN="$rssN" 'BEGIN {
  call = (two - one) / n * 1e9; line = one / n * 1e9;
  printf "\nGoal 4: xfhost pow on %d lines\n", n;
  printf "  one thread: %.2f s, %.0f ns a line, peak %s KiB\n", one, line, rss1;
  printf "  one power call on these lines (the cost of a second exponent, its output line\n";
  printf "  included): %.0f ns\n", call;
  printf "  throughput / single-call throughput = %.2f (at least 0.8: %s)\n", call / line,
         ((call / line) >= 0.8 ? "met" : "NOT met");
  printf "  --jobs %d: %.2f s, peak %s KiB, %.1fx one thread (%.2f of linear)\n", cores, many,
         rssN, one / many, one / many / cores }'
