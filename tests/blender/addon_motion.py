# Keys made through the operators (a 135° turn, a shear with a non-uniform scale, a mirror, a
# half turn; both controller classes) play back live, at every frame and halfway between
# frames, as `xfhost eval` plays the exported scene; then they are baked and saved for
# addon_baked.py, and saved unbaked for addon_reopen.py.
#
#   blender -b --factory-startup --python addon_motion.py -- OUT_DIR XFHOST

import math
import os
import sys

import bpy
from mathutils import Matrix

sys.path.insert(0, os.path.dirname(__file__))
import addon_checks as checks  # noqa: E402

FPS = 30
TPF = 4800 // FPS
KEY_FRAMES = (0, 7, 16)
LAST_FRAME = 20  # past the last key: the out-of-range types play too


def turn(axis, degrees):
    m = Matrix.Rotation(math.radians(degrees), 3, axis)
    return [m[c][r] for r in range(3) for c in range(3)]


def keyed(linear, translation):
    return list(linear) + list(translation)


# Host rows (x, y, z axis images, translation); "posed" keys are set through matrix_world,
# the others (shears) typed through Edit Key.
IDENTITY = (1, 0, 0, 0, 1, 0, 0, 0, 1)
MOTIONS = {
    "turn135": [keyed(IDENTITY, (0, 0, 0)), keyed(turn('Z', 135), (1, 2, 0)),
                keyed(turn('X', 135), (1, 2, 3))],
    "shear_scale": [keyed(IDENTITY, (0, 0, 0)),
                    keyed((2, 0, 0, 0.8, 0.5, 0, 0, 0.3, 1.5), (0, 1, 0)),
                    keyed((0.5, 0.4, 0, 0, 3, 0, -0.7, 0, 1), (2, 0, -1))],
    "mirror": [keyed(IDENTITY, (0, 0, 0)), keyed((-1, 0, 0, 0, 1, 0, 0, 0, 1), (0, 0, 1)),
               keyed((0, 1, 0, 1, 0, 0, 0, 0, 2), (1, 0, 1))],
    "half_turn": [keyed(IDENTITY, (0, 0, 0)), keyed(turn('Z', 180), (0, 3, 0)),
                  keyed((-1, 0, 0, 0, 1, 0, 0, 0, -1), (0, 3, 0))],
}
POSED = {"turn135", "half_turn", "mirror"}


def host_to_world(values):
    return Matrix([[values[c * 3 + r] for c in range(3)] + [values[9 + r]] for r in range(3)]
                  + [[0, 0, 0, 1]])


def make_object(name, controller, keys, posed):
    bpy.ops.mesh.primitive_cube_add(size=1)
    obj = bpy.context.active_object
    obj.name = name
    obj.affine.controller = controller
    obj.affine.after = "ping-pong"
    scene = bpy.context.scene
    for frame, values in zip(KEY_FRAMES, keys):
        scene.frame_set(frame)
        if posed:
            obj.matrix_world = host_to_world(values)
            bpy.ops.affine.add_key()
        else:
            bpy.ops.affine.add_key()
            bpy.ops.affine.edit_key(matrix=values)
    return obj


def check_keys(obj, keys):
    failures = []
    for frame, values, key in zip(KEY_FRAMES, keys, obj.affine.keys):
        off = max(abs(a - b) for a, b in zip(key.matrix, values))
        if key.time != frame * TPF or off > 1e-6:
            failures.append(f"{obj.name}: key at {key.time} ticks is off by {off:.3g}")
    if obj.parent is None or obj.parent.name != obj.name + "_affine":
        failures.append(f"{obj.name}: no parent empty {obj.name}_affine")
    return failures


def main():
    out, xfhost = checks.arguments()[:2]
    checks.enable_addon()
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = FPS, 1
    scene.frame_start, scene.frame_end = 0, LAST_FRAME
    bpy.ops.object.select_all(action='SELECT')
    bpy.ops.object.delete()
    failures, objects = [], []
    for name, keys in MOTIONS.items():
        for controller in ("Linear Transform", "Smooth Transform"):
            obj = make_object(f"{name}_{controller.split()[0].lower()}", controller, keys,
                              name in POSED)
            failures += check_keys(obj, keys)
            objects.append(obj)
    exported = os.path.join(out, "motion.json")
    bpy.ops.export_scene.affine(filepath=exported)
    scene.affine_live = True
    frames = list(range(0, LAST_FRAME + 1))
    print("live:")
    failures += checks.compare_playback(objects, xfhost, exported, frames, (0.0, 0.5), TPF)
    bpy.ops.wm.save_as_mainfile(filepath=os.path.join(out, "live.blend"))
    bpy.ops.object.select_all(action='DESELECT')
    bpy.ops.affine.bake()
    scene.affine_live = False
    print("baked, add-on on:")
    failures += checks.compare_playback(objects, xfhost, exported, frames, (0.0,), TPF)
    bpy.ops.wm.save_as_mainfile(filepath=os.path.join(out, "baked.blend"))
    return failures


checks.run(main)
