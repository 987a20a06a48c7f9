"""The example scripts run and write what they promise."""

import json
import os
import subprocess
import sys

import numpy as np
import pytest

from xfhost_tools import BUILD_DIR, SOURCE_DIR, assert_same_floats, floats_of, run_xfhost

EXAMPLES = SOURCE_DIR / "examples" / "python"


def run_example(script, *args, cwd):
    environment = dict(os.environ, PYTHONPATH=str(BUILD_DIR / "python"), MPLBACKEND="Agg")
    return subprocess.run([sys.executable, str(EXAMPLES / script), *map(str, args)], cwd=cwd,
                          env=environment, capture_output=True, text=True, check=True)


def test_key_and_plot_writes_a_picture_and_a_scene_xfhost_reads(tmp_path):
    run_example("key_and_plot.py", "--out", "motion.png", "--scene", "motion.xfs", cwd=tmp_path)
    assert (tmp_path / "motion.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    scene = json.loads(run_xfhost("load", tmp_path / "motion.xfs").stdout)
    assert [(n["name"], n["controller"], len(n["keys"])) for n in scene["nodes"]] == [
        ("linear", "Linear Transform", 4), ("smooth", "Smooth Transform", 4)]


MATRIX_FILE = """# a half turn, a shear, and a scale with a mirror
-1 0 0  0 -1 0  0 0 1  2 0 0

1, 0.5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 3
-1 0 0 0 2 0 0 0 0.5 0 1 1
"""


@pytest.mark.parametrize("mode", [0, 1])
def test_pow_file_writes_what_xfhost_pow_writes(tmp_path, mode):
    (tmp_path / "m.txt").write_text(MATRIX_FILE)
    exponents = "0.5,2,-0.25"
    ours = run_example("pow_file.py", "m.txt", exponents, "--mode", mode, cwd=tmp_path).stdout
    theirs = run_xfhost("pow", f"--exponent={exponents}", "--mode", mode,
                        stdin=MATRIX_FILE).stdout
    assert len(ours.splitlines()) == 9
    assert_same_floats([floats_of(line) for line in ours.splitlines()],
                       [floats_of(line) for line in theirs.splitlines()])


def test_pow_file_writes_an_array_file(tmp_path):
    (tmp_path / "m.txt").write_text(MATRIX_FILE)
    run_example("pow_file.py", "m.txt", "0.5,2", "--out", "out.npy", cwd=tmp_path)
    text = run_example("pow_file.py", "m.txt", "0.5,2", cwd=tmp_path).stdout
    saved = np.load(tmp_path / "out.npy")
    assert saved.shape == (3, 2, 4, 3)
    assert_same_floats(saved.reshape(-1, 12), [floats_of(line) for line in text.splitlines()])
