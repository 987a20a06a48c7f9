"""Raise every matrix of a file to each of a list of exponents in one call.

The file holds one matrix per line as 12 numbers, separated by white space or commas (rows 0-2
the linear part, row 3 the translation), as `xfhost pow` reads them; blank lines and lines
starting with # are skipped. Each result is written on a line of its own, matrix by matrix and
then exponent by exponent, as `xfhost pow` writes them.

    PYTHONPATH=build/release/python python3 examples/python/pow_file.py matrices.txt 0.5,2
"""

import argparse
import sys

import numpy as np

import xfcontrollers


def read_matrices(path):
    rows = []
    with open(path) as lines:
        for number, line in enumerate(lines, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            values = text.replace(",", " ").split()
            if len(values) != 12:
                sys.exit(f"{path}: line {number}: expected 12 numbers, found {len(values)}")
            rows.append([float(v) for v in values])
    return np.array(rows, np.float32).reshape(-1, 4, 3)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("matrices", help="file of matrices, 12 numbers a line")
    parser.add_argument("exponents", help="comma-separated exponents, e.g. 0.5,2")
    parser.add_argument("--mode", type=int, default=0, choices=[0, 1])
    parser.add_argument("--out", help="write an (N, K, 4, 3) .npy file instead of text")
    args = parser.parse_args()
    exponents = [float(u) for u in args.exponents.split(",")]
    results = xfcontrollers.pow(read_matrices(args.matrices), exponents, args.mode)
    if args.out:
        np.save(args.out, results)
        return
    for m in results.reshape(-1, 12):
        print(" ".join(str(v) for v in m))


if __name__ == "__main__":
    main()
