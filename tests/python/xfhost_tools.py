"""Running the built xfhost beside the Python module, and comparing floats bit for bit."""

import os
import pathlib
import subprocess
import sys
from fractions import Fraction

import numpy as np

SOURCE_DIR = pathlib.Path(os.environ.get("XF_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
BUILD_DIR = pathlib.Path(os.environ.get("XF_BUILD_DIR", SOURCE_DIR / "build" / "release"))
XFHOST = BUILD_DIR / "bin" / "xfhost"

# The module under test is the one built in BUILD_DIR, whatever else is on the path.
sys.path.insert(0, str(BUILD_DIR / "python"))


def run_xfhost(*args, stdin=None, check=True):
    """Runs xfhost with `args`; returns the completed process (text output)."""
    return subprocess.run([str(XFHOST), *map(str, args)], input=stdin, capture_output=True,
                          text=True, check=check)


def xfhost_error(command, *args):
    """The message xfhost prints for a failing `command`, without its "xfhost <command>: "."""
    run = run_xfhost(command, *args, check=False)
    assert run.returncode == 2, run
    prefix = f"xfhost {command}: "
    assert run.stderr.startswith(prefix), run.stderr
    return run.stderr[len(prefix):].rstrip("\n")


def number_text(value):
    """Decimal text that reads back to exactly this float32 (through its exact double)."""
    return repr(float(value))


def float32_of(text):
    """The float32 nearest to the decimal `text`, ties to even, read without double rounding."""
    guess = np.float32(float(text))
    if not np.isfinite(guess):
        return guess
    exact = Fraction(text)
    neighbours = [np.nextafter(guess, np.float32(-np.inf)), guess,
                  np.nextafter(guess, np.float32(np.inf))]
    return min(neighbours,
               key=lambda c: (abs(Fraction(float(c)) - exact), int(c.view(np.uint32)) & 1))


def floats_of(line):
    return np.array([float32_of(token) for token in line.split()], np.float32)


def assert_same_floats(actual, expected):
    """Equal bit for bit, any NaN counting as equal to any other NaN."""
    actual = np.asarray(actual, np.float32)
    expected = np.asarray(expected, np.float32)
    assert actual.shape == expected.shape
    same = (actual.view(np.uint32) == expected.view(np.uint32)) | (
        np.isnan(actual) & np.isnan(expected))
    bad = np.argwhere(~same)
    assert bad.size == 0, (f"{len(bad)} values differ, first at {tuple(bad[0])}: "
                           f"{actual[tuple(bad[0])]!r} != {expected[tuple(bad[0])]!r}")


def xfhost_pow(matrices, exponents, mode=0):
    """`xfhost pow` on (N, 4, 3) matrices: an (N, K, 4, 3) float32 array."""
    matrices = np.asarray(matrices, np.float32).reshape(-1, 4, 3)
    lines = "".join(" ".join(map(number_text, m.ravel())) + "\n" for m in matrices)
    run = run_xfhost("pow", "--exponent=" + ",".join(map(repr, exponents)), "--mode", mode,
                     stdin=lines)
    values = np.array([floats_of(line) for line in run.stdout.splitlines()], np.float32)
    return values.reshape(len(matrices), len(exponents), 4, 3)


def xfhost_eval(scene_path, node, times):
    """`xfhost eval` of one node at `times` (ticks): a (T, 4, 3) float32 array."""
    args = ["eval", scene_path, "--node", node]
    for t in times:
        args.append(f"--at={t}")
    lines = run_xfhost(*args).stdout.splitlines()
    assert [int(line.split()[0]) for line in lines] == list(times)
    return np.array([floats_of(line.split(None, 1)[1]) for line in lines],
                    np.float32).reshape(-1, 4, 3)
