#!/usr/bin/env bash
# Fails when any object file given has a fused multiply-add instruction: the lane kernels must
# round every product and every sum on its own, as the one-matrix code does.
set -euo pipefail
status=0
for object in "$@"; do
  if objdump -d --no-show-raw-insn "$object" | grep -E '\svf(n?m(add|sub)|maddsub|msubadd)[0-9]' ; then
    echo "$object: fused multiply-add instructions (listed above)" >&2
    status=1
  fi
done
exit $status
