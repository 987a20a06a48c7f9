# The baked scene of addon_motion.py, opened in a Blender without the add-on, plays back as
# `xfhost eval` plays the exported scene, at every frame.
#
#   blender -b --factory-startup OUT_DIR/baked.blend --python addon_baked.py -- OUT_DIR XFHOST

import os
import sys

import addon_utils
import bpy

sys.path.insert(0, os.path.dirname(__file__))
import addon_checks as checks  # noqa: E402


def main():
    out, xfhost = checks.arguments()[:2]
    if addon_utils.check(checks.ADDON)[1] or hasattr(bpy.types.Object, "affine"):
        return ["the add-on is enabled; this check needs a Blender without it"]
    scene = bpy.context.scene
    objects = [obj for obj in scene.objects if obj.type == 'MESH']
    if len(objects) != 8:
        return [f"expected the 8 keyed objects of addon_motion.py, found {len(objects)}"]
    tpf = round(4800 / scene.render.fps * scene.render.fps_base)
    frames = list(range(scene.frame_start, scene.frame_end + 1))
    print("baked, without the add-on:")
    return checks.compare_playback(objects, xfhost, os.path.join(out, "motion.json"), frames,
                                   (0.0,), tpf)


checks.run(main)
