# glTF out of the add-on and back in: keyed objects (a shear, a mirror, a turn) exported by
# File > Export > Affine transform glTF, then imported by File > Import > Affine transform glTF
# into a new file at another frame rate: the import sets the file's rate and frame range, and
# every `<name>_shape` plays `xfhost eval` of the same keys at every frame.
#
#   blender -b --factory-startup --python addon_gltf.py -- OUT_DIR XFHOST

import os
import sys

import bpy
from mathutils import Matrix

sys.path.insert(0, os.path.dirname(__file__))
import addon_checks as checks  # noqa: E402

LAST_FRAME = 12
POSES = {  # object -> {frame: world matrix keyed there}; a 12-number tuple is typed in
    "sheared": {0: Matrix.Identity(4), 6: (1, 0, 0, 0.7, 1, 0, 0, 0, 1, 2, 0, 1),
                12: Matrix.Translation((0, 0, 3)) @ Matrix.Rotation(0.5, 4, 'X')},
    "mirrored": {0: Matrix.Translation((0, 3, 0)),
                 12: Matrix.Translation((2, 3, 0)) @ Matrix.Diagonal((-1, 1, 1, 1))},
    "turned": {0: Matrix.Identity(4), 4: Matrix.Rotation(2.5, 4, 'Z'),
               12: Matrix.Translation((1, 1, 1)) @ Matrix.Rotation(-1, 4, 'Y')},
}
# (file name, frames per second the keys were made at)
FILES = [("keys.glb", 30), ("keys.gltf", 25)]


def keyed_scene(fps):
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = fps, 1
    scene.frame_start, scene.frame_end = 0, LAST_FRAME
    for name, poses in POSES.items():
        obj = bpy.data.objects.new(name, bpy.data.meshes.new(name))
        scene.collection.objects.link(obj)
        for other in bpy.data.objects:
            other.select_set(other == obj)
        bpy.context.view_layer.objects.active = obj
        for frame, pose in poses.items():
            scene.frame_set(frame)
            if isinstance(pose, Matrix):
                obj.matrix_world = pose
                bpy.context.view_layer.update()
                bpy.ops.affine.add_key()
            else:
                bpy.ops.affine.add_key()
                bpy.ops.affine.edit_key(matrix=pose)


def round_trip(out, name, fps):
    """Failures of one file: exported at `fps`, imported into a file at another rate."""
    keyed_scene(fps)
    tpf = 4800 // fps
    reference = os.path.join(out, name + ".json")
    bpy.ops.export_scene.affine(filepath=reference)
    path = os.path.join(out, name)
    bpy.ops.export_scene.affine_gltf(filepath=path)
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps, scene.frame_start, scene.frame_end = 60, 1, 250
    bpy.ops.import_scene.affine_gltf(filepath=path)
    failures = []
    rate = scene.render.fps / scene.render.fps_base
    if abs(rate - fps) > 1e-9 * fps or (scene.frame_start, scene.frame_end) != (0, LAST_FRAME):
        failures.append(f"{name}: imported at {rate:g} fps, frames {scene.frame_start} to "
                        f"{scene.frame_end}; exported at {fps} fps, frames 0 to {LAST_FRAME}")
    worst = 0.0
    for node in POSES:
        table = checks.xfhost_eval(XFHOST, reference, node, 0, LAST_FRAME * tpf, tpf)
        shape = bpy.data.objects.get(node + "_shape")
        if shape is None:
            failures.append(f"{name}: no object {node}_shape")
            continue
        for frame in range(LAST_FRAME + 1):
            scene.frame_set(frame)
            off = checks.share_off(checks.world(shape), table[frame * tpf])
            worst = max(worst, off)
            if not off <= checks.TOLERANCE:
                failures.append(f"{name}: {node} off xfhost by {off:.3g} at frame {frame}")
    print(f"  {name} at {fps} fps: {len(POSES)} objects, {LAST_FRAME + 1} frames, largest "
          f"error {worst:.3g} of (1 + largest entry)")
    return failures


def main():
    global XFHOST
    out, XFHOST = checks.arguments()[:2]
    checks.enable_addon()
    failures = []
    for name, fps in FILES:
        failures += round_trip(out, name, fps)
    return failures


checks.run(main)
