# Shared by the headless Blender scripts of this folder: the add-on, `xfhost eval`, and the
# comparison of Blender's world matrices with it.

import json
import os
import subprocess
import sys
import traceback

import addon_utils
import bpy

ADDON = "affine_controllers"
TOLERANCE = 1e-5  # of (1 + the largest entry): float32 loc/rot/scale against the controller


def arguments():
    """The words after `--` on Blender's command line."""
    return sys.argv[sys.argv.index("--") + 1:]


def enable_addon():
    if addon_utils.enable(ADDON, default_set=False, handle_error=None) is None:
        raise SystemExit(f"the add-on {ADDON} cannot be enabled")


def xfhost_eval(xfhost, scene, node, start, end, step):
    """Tick -> the host's 4 rows of 3, from `xfhost eval --format json`."""
    out = subprocess.run([xfhost, "eval", scene, "--node", node, "--range",
                          f"{start}:{end}:{step}", "--format", "json"],
                         check=True, capture_output=True, text=True).stdout
    return {row["time"]: row["matrix"] for row in json.loads(out)}


def world(obj):
    """The object's evaluated world matrix as the host's 4 rows of 3."""
    evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
    m = evaluated.matrix_world
    return [[m[c][r] for c in range(3)] for r in range(4)]


def share_off(got, expected):
    """How far `got` is from `expected`, as a share of (1 + expected's largest entry)."""
    largest = max(abs(x) for row in expected for x in row)
    diff = max(abs(got[r][c] - expected[r][c]) for r in range(4) for c in range(3))
    return diff / (1 + largest)


def compare_playback(objects, xfhost, scene_file, frames, subframes, tpf):
    """Failures where an object's world matrix at frame + subframe differs from xfhost."""
    scene = bpy.context.scene
    failures = []
    step = int(tpf * min([s for s in subframes if s > 0] or [1]))
    first, last = min(frames), max(frames)
    expected = {obj.name: xfhost_eval(xfhost, scene_file, obj.name, int(first * tpf),
                                      int(last * tpf + tpf), step) for obj in objects}
    worst = 0.0
    for f in frames:
        for sub in subframes:
            scene.frame_set(f, subframe=sub)
            tick = round((f + sub) * tpf)
            for obj in objects:
                off = share_off(world(obj), expected[obj.name][tick])
                worst = max(worst, off)
                if not off <= TOLERANCE:
                    failures.append(f"{obj.name} at frame {f + sub:g}: off by {off:.3g}")
    print(f"  {len(objects)} objects, {len(frames) * len(subframes)} times: largest error "
          f"{worst:.3g} of (1 + largest entry), limit {TOLERANCE:g}")
    return failures


def run(main):
    """Run `main` (returns a list of failures); exit non-zero on failures or an exception."""
    try:
        failures = main()
    except Exception:  # noqa: BLE001 - any error fails the script with its trace
        traceback.print_exc()
        sys.exit(1)
    for failure in failures:
        print(f"FAILED: {failure}")
    print(f"{os.path.basename(sys.argv[sys.argv.index('--python') + 1])}: "
          f"{'FAILED' if failures else 'passed'}")
    sys.exit(1 if failures else 0)
