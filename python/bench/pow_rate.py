"""The rate of xfcontrollers.pow on one batch against the C++ loop over the same matrices.

    PYTHONPATH=build/release/python python3 python/bench/pow_rate.py --build-dir build/release

Both raise the same seeded random affine matrices to the same exponent; each rate is the best
of several passes. The Python rate includes reading the array and writing the result.
"""

import argparse
import pathlib
import re
import subprocess
import sys
import tempfile
import time

import numpy as np


def best_seconds(run, passes):
    best = float("inf")
    for _ in range(passes):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    root = pathlib.Path(__file__).resolve().parents[2]
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", type=pathlib.Path, default=root / "build" / "release")
    parser.add_argument("--count", type=int, default=100_000)
    parser.add_argument("--exponent", type=float, default=0.5)
    parser.add_argument("--passes", type=int, default=5)
    args = parser.parse_args()
    sys.path.insert(0, str(args.build_dir / "python"))
    import xfcontrollers

    batch = np.random.default_rng(2024).normal(size=(args.count, 4, 3)).astype(np.float32)
    seconds = best_seconds(lambda: xfcontrollers.pow(batch, args.exponent), args.passes)
    python_rate = args.count / seconds

    with tempfile.NamedTemporaryFile(suffix=".f32") as matrices:
        matrices.write(batch.tobytes())
        matrices.flush()
        loop = subprocess.run([str(args.build_dir / "bin" / "pow_loop_bench"), matrices.name,
                               repr(args.exponent), str(args.passes)],
                              capture_output=True, text=True, check=True).stdout
    loop_rate = float(re.search(r"([0-9.]+) matrices/s", loop).group(1))

    print(f"xfcontrollers.pow, one call: {python_rate:12.0f} matrices/s ({seconds:.4f} s)")
    print(f"C++ loop:                    {loop_rate:12.0f} matrices/s")
    print(f"ratio:                       {python_rate / loop_rate:12.3f}")


if __name__ == "__main__":
    main()
