#!/usr/bin/env bash
# Builds the fuzz targets (fuzz preset), replays every corpus in fuzz/corpus through its
# fuzzer, then fuzzes all targets at once for a bounded time, each from a copy of its corpus.
# Any finding (a crash, a broken invariant, a sanitizer report, a leak, a timeout) fails the
# script; the input that found it is kept in build/fuzz/findings/.
# Usage: fuzz/run_fuzzers.sh [SECONDS-PER-TARGET]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=(scene_file scene_json engine edit_sequence batch_engine)
bin=build/fuzz/bin
findings=build/fuzz/findings

cmake --preset fuzz
cmake --build build/fuzz --target "${targets[@]/%/_fuzzer}"

rm -rf "$findings"
mkdir -p "$findings"
status=0
report() {
  { grep -E -A12 "invariant broken|ERROR:|SUMMARY" "$1" || true; } | head -40
}
for t in "${targets[@]}"; do
  if "$bin/${t}_fuzzer" -runs=0 "fuzz/corpus/$t" > "$findings/$t-replay.log" 2>&1; then
    { grep -E "DONE" "$findings/$t-replay.log" || true; } | sed "s/^/replay $t: /"
  else
    echo "replay $t: FAILED (log: $findings/$t-replay.log)"
    report "$findings/$t-replay.log"
    status=1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
for t in "${targets[@]}"; do
  mkdir "$work/$t"
  cp "fuzz/corpus/$t/"* "$work/$t/"
  dict=()
  [[ -f "fuzz/$t.dict" ]] && dict=(-dict="fuzz/$t.dict")
  "$bin/${t}_fuzzer" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$findings/$t-" "$work/$t" > "$findings/$t.log" 2>&1 &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    { grep -E "^#[0-9]+[[:space:]]+DONE" "$findings/$t.log" || true; } | sed "s/^/fuzz $t: /"
  else
    echo "fuzz $t: FINDING, input kept in $findings/ (log: $findings/$t.log)"
    report "$findings/$t.log"
    status=1
  fi
done
exit $status
