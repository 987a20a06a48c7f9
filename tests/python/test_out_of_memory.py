"""Reading a scene when memory runs out raises MemoryError, and the interpreter goes on."""

import json
import os
import subprocess
import sys

import pytest

from xfhost_tools import BUILD_DIR
import xfcontrollers

# Under a limit on the address space a little above what the interpreter already has, the
# scene does not fit; then the interpreter and the module still work, and with the limit
# lifted the same scene loads.
CHILD = """
import resource, sys
import numpy as np
import xfcontrollers

def address_space():
    for line in open("/proc/self/status"):
        if line.startswith("VmSize:"):
            return int(line.split()[1]) * 1024

how, path, headroom = sys.argv[1], sys.argv[2], int(sys.argv[3])
read = {"load": lambda: xfcontrollers.Scene.load(path),
        "from_json": lambda: xfcontrollers.Scene.from_json(open(path).read())}[how]
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (address_space() + headroom, hard))
try:
    read()
    print("read")
except MemoryError:
    print("MemoryError")
node = xfcontrollers.Scene().add_node("after")
node.set_key(0, np.eye(4, 3) * 2)
print(float(node.evaluate(0).sum()))
resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
print(len(read().nodes))
"""


def big_scene(path, nodes=200, keys=200):
    """About 3 MB of scene JSON, whose parsed tree takes ten times that."""
    scene = {"ticks_per_frame": 160, "nodes": [
        {"name": f"n{i}", "controller": "Smooth Transform",
         "keys": [{"time": k * 160, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [k, i, 0.5]]}
                  for k in range(keys)]}
        for i in range(nodes)]}
    path.write_text(json.dumps(scene))
    return nodes


@pytest.mark.skipif("XF_SANITIZER" in os.environ,
                    reason="the sanitizers' allocators reserve their address space up front and "
                           "report running out themselves")
@pytest.mark.parametrize("how, suffix", [("load", ".json"), ("from_json", ".json"), ("load", ".xfs")])
def test_a_scene_too_big_for_memory_raises_memory_error_and_the_interpreter_lives(tmp_path, how,
                                                                                  suffix):
    nodes = big_scene(tmp_path / "big.json")
    path = tmp_path / ("big" + suffix)
    headroom = 16 << 20
    if suffix == ".xfs":
        # A scene file is a tenth of its JSON; it needs less room to run out.
        xfcontrollers.Scene.load(str(tmp_path / "big.json")).save(str(path))
        headroom = 4 << 20
    run = subprocess.run([sys.executable, "-c", CHILD, how, str(path), str(headroom)],
                         capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": str(BUILD_DIR / "python")})
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["MemoryError", "6.0", str(nodes)]
