# What the live frame-change handler costs for many keyed objects, against the controllers'
# evaluation alone (the same Track.evaluate calls, without splitting or setting the rig).
#
#   blender -b --factory-startup --python blender/bench/live_cost.py -- [OBJECTS] [FRAMES]
#
# Needs the add-on installed (blender/install_addon.py).

import sys
import time

import addon_utils
import bpy
from mathutils import Matrix


def main(args):
    count = int(args[0]) if args else 300
    frames = int(args[1]) if len(args) > 1 else 100
    addon_utils.enable("affine_controllers", default_set=False, handle_error=None)
    from affine_controllers import controllers, live, timing
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    scene.frame_start, scene.frame_end = 0, frames
    mesh = bpy.data.meshes.new("cube")
    objects = []
    for i in range(count):
        obj = bpy.data.objects.new(f"cube{i}", mesh)
        scene.collection.objects.link(obj)
        bpy.context.view_layer.objects.active = obj
        for k, frame in enumerate((0, frames // 3, frames)):
            scene.frame_set(frame)
            obj.matrix_world = (Matrix.Translation((i % 20, i // 20, k))
                                @ Matrix.Rotation(k * 2.1 + i, 4, 'Z')
                                @ Matrix.Diagonal((1 + k, 1, 0.5 + k, 1)))
            bpy.ops.affine.add_key()
        bpy.ops.affine.edit_key(matrix=(1, 0, 0, 0.5 + 0.001 * i, 1, 0, 0, 0, 1, 0, 0, 0))
        objects.append(obj)
    scene.affine_live = True
    keyed = live.keyed_objects(scene)
    ticks = [timing.frame_to_tick(scene, f + 0.5) for f in range(frames)]

    start = time.perf_counter()
    for tick in ticks:
        for obj in keyed:
            controllers.track(obj).evaluate(tick)
    evaluation = time.perf_counter() - start

    start = time.perf_counter()
    for f in range(frames):
        scene.frame_current, scene.frame_subframe = f, 0.5
        live.on_frame_change(scene)
    handler = time.perf_counter() - start

    start = time.perf_counter()
    for f in range(frames):
        scene.frame_set(f, subframe=0.5)
    whole = time.perf_counter() - start
    per = 1e3 / frames
    print(f"{len(keyed)} keyed objects, {frames} frames, per frame: evaluation alone "
          f"{evaluation * per:.2f} ms; the live handler (track lookup, evaluation, split, rig) "
          f"{handler * per:.2f} ms; frame_set with the handler and Blender's own update "
          f"{whole * per:.2f} ms")


main(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])
