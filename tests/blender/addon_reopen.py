# The live scene of addon_motion.py, opened in a new Blender with the add-on: the keys and
# settings are those exported, live is on, and playback matches `xfhost eval` again.
#
#   blender -b --factory-startup --python addon_reopen.py -- OUT_DIR XFHOST

import json
import os
import sys

import bpy
import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import addon_checks as checks  # noqa: E402


def settings_failures(objects, exported):
    failures = []
    nodes = {node["name"]: node for node in exported["nodes"]}
    for obj in objects:
        node, s = nodes[obj.name], obj.affine
        saved = (s.controller, s.before, s.after,
                 [(k.time, np.float32(k.matrix).tolist()) for k in s.keys])
        want = (node["controller"], node["out_of_range"]["before"], node["out_of_range"]["after"],
                [(k["time"], np.float32(k["matrix"]).reshape(12).tolist())
                 for k in node["keys"]])
        # Bit for bit: the keys are float32 in the .blend as in the controllers.
        if saved != want:
            failures.append(f"{obj.name}: reopened with {saved}, saved with {want}")
    return failures


def main():
    out, xfhost = checks.arguments()[:2]
    checks.enable_addon()
    # Opened after the add-on, as a person opens a file: the load handler poses the scene.
    bpy.ops.wm.open_mainfile(filepath=os.path.join(out, "live.blend"))
    scene = bpy.context.scene
    exported_path = os.path.join(out, "motion.json")
    with open(exported_path) as f:
        exported = json.load(f)
    objects = [obj for obj in scene.objects if obj.affine.keys]
    failures = [] if scene.affine_live else ["live is off after reopening"]
    if len(objects) != len(exported["nodes"]):
        failures.append(f"{len(objects)} keyed objects, {len(exported['nodes'])} exported")
    failures += settings_failures(objects, exported)
    tpf = exported["ticks_per_frame"]
    print("reopened, live:")
    # Backwards first: playback must not depend on the frames shown before.
    frames = list(range(scene.frame_end, scene.frame_start - 1, -1))
    failures += checks.compare_playback(objects, xfhost, exported_path, frames, (0.0, 0.5), tpf)
    return failures


checks.run(main)
