"""The README's Python commands run as written, whatever python3 comes first on the PATH."""

import os
import re
import subprocess

import pytest

from xfhost_tools import BUILD_DIR, SOURCE_DIR

README = (SOURCE_DIR / "README.md").read_text()
COMMANDS = [line.strip() for line in README.splitlines()
            if line.startswith("    PYTHONPATH=build/release/python")]


def test_the_readme_has_a_python_command():
    assert COMMANDS


@pytest.mark.parametrize("command", COMMANDS)
def test_a_readme_python_command_runs_with_another_python3_first_on_the_path(tmp_path, command):
    # A fresh machine may have a python3 without NumPy before Debian's on the PATH.
    shim = tmp_path / "bin"
    shim.mkdir()
    (shim / "python3").write_text("#!/bin/sh\necho 'not the python3 the module is for' >&2\nexit 1\n")
    (shim / "python3").chmod(0o755)
    environment = dict(os.environ, PATH=f"{shim}:{os.environ['PATH']}")
    command = re.sub(r"build/release", str(BUILD_DIR), command)
    run = subprocess.run(command, shell=True, cwd=SOURCE_DIR, env=environment,
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert run.stdout


def test_an_interpreter_without_numpy_is_told_which_to_use(tmp_path):
    broken = tmp_path / "numpy"
    broken.mkdir()
    (broken / "__init__.py").write_text("raise ImportError('no NumPy in this interpreter')\n")
    environment = dict(os.environ, PYTHONPATH=f"{tmp_path}:{BUILD_DIR / 'python'}")
    run = subprocess.run(["/usr/bin/python3", "-c", "import xfcontrollers"], env=environment,
                         capture_output=True, text=True)
    assert run.returncode != 0
    last = run.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: xfcontrollers needs NumPy"), run.stderr
    assert "no NumPy in this interpreter" in last and "run it with /usr/bin/python3" in last
