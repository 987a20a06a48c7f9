# Scene JSON and scene files imported and exported back: `xfhost eval` of the exported file
# prints what it prints for the original, character for character; the import makes one
# object per node, named after it, rigged, with the file's frame rate.
#
#   blender -b --factory-startup --python addon_files.py -- OUT_DIR XFHOST SCENE.json...

import json
import os
import stat
import subprocess
import sys

import bpy

sys.path.insert(0, os.path.dirname(__file__))
import addon_checks as checks  # noqa: E402


def xfhost(program, *args):
    return subprocess.run([program, *args], check=True, capture_output=True, text=True).stdout


def round_trip(program, original, exported):
    """Failures of one import and export of `original` (a .json or .xfs) to `exported`."""
    bpy.ops.wm.read_homefile(use_empty=True)
    bpy.ops.import_scene.affine(filepath=original)
    described = json.loads(xfhost(program, "load", original))
    failures = []
    for name in [node["name"] for node in described["nodes"]]:
        obj = bpy.data.objects.get(name)
        if obj is None or obj.parent is None or obj.parent.name != name + "_affine":
            failures.append(f"{original}: no object {name} under an empty {name}_affine")
    bpy.ops.export_scene.affine(filepath=exported)
    umask = os.umask(0)
    os.umask(umask)
    mode = stat.S_IMODE(os.stat(exported).st_mode)
    if mode != 0o666 & ~umask:
        failures.append(f"{exported}: mode {mode:o}, where a new file gets {0o666 & ~umask:o}")
    for extra in ([], ["--frames"], ["--range", "-800:9600:37"]):
        want = xfhost(program, "eval", original, *extra)
        got = xfhost(program, "eval", exported, *extra)
        if want != got:
            failures.append(f"{exported}: xfhost eval {' '.join(extra)} differs from {original}")
    tpf = described.get("ticks_per_frame", 160)
    fps = bpy.context.scene.render.fps / bpy.context.scene.render.fps_base
    if abs(fps - 4800 / tpf) > 1e-9:
        failures.append(f"{original}: the scene runs at {fps} fps, the file at {4800 / tpf}")
    print(f"  {os.path.basename(original)} -> {os.path.basename(exported)}: "
          f"{len(bpy.data.objects)} objects")
    return failures


def main():
    args = checks.arguments()
    out, program, scenes = args[0], args[1], args[2:]
    checks.enable_addon()
    failures = []
    for scene in scenes:
        stem = os.path.splitext(os.path.basename(scene))[0]
        binary = os.path.join(out, stem + ".xfs")
        xfhost(program, "save", scene, binary)
        failures += round_trip(program, scene, os.path.join(out, stem + "_out.json"))
        failures += round_trip(program, binary, os.path.join(out, stem + "_out.xfs"))
    return failures


checks.run(main)
