# What the live frame-change handler costs for many keyed objects, against the controllers'
# evaluation alone (the same Track.evaluate calls, without splitting or setting the rig), and
# against the handler that posed one object at a time in Python (evaluate, ExactSplitter.next,
# six property assignments), which it replaced. Then the world matrices of both handlers at
# every frame and half frame, which must be the same bits.
#
#   blender -b --factory-startup --python blender/bench/live_cost.py -- [OBJECTS] [FRAMES]
#
# Needs the add-on installed (blender/install_addon.py).

import sys
import time

import addon_utils
import bpy
import numpy as np
from mathutils import Matrix


def make_scene(count, frames):
    from affine_controllers import live
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    scene.frame_start, scene.frame_end = 0, frames
    mesh = bpy.data.meshes.new("cube")
    for i in range(count):
        obj = bpy.data.objects.new(f"cube{i}", mesh)
        scene.collection.objects.link(obj)
        bpy.context.view_layer.objects.active = obj
        obj.affine.controller = ("Linear Transform", "Smooth Transform")[i % 2]
        obj.affine.flat = i % 10 == 9  # a few flat ones too
        for k, frame in enumerate((0, frames // 3, frames)):
            scene.frame_set(frame)
            obj.matrix_world = (Matrix.Translation((i % 20, i // 20, k))
                                @ Matrix.Rotation(k * 2.1 + i, 4, 'Z')
                                @ Matrix.Diagonal((1 + k, 1, 0.5 + k, 1)))
            bpy.ops.affine.add_key()
        bpy.ops.affine.edit_key(matrix=(1, 0, 0, 0.5 + 0.001 * i, 1, 0, 0, 0, 1, 0, 0, 0))
    scene.affine_live = True
    return scene, live.keyed_objects(scene)


class PerObjectHandler:
    """The handler as it was: each object evaluated, split and set on its own."""

    def __init__(self, objects):
        from affine_controllers import native
        self.xf = native.xf()
        self.objects = objects
        self.splitters = {obj.name: self.xf.ExactSplitter() for obj in objects}

    def __call__(self, scene, _depsgraph=None):
        from affine_controllers import controllers, timing
        tick = timing.current_tick(scene)
        for obj in self.objects:
            matrix = controllers.track(obj).evaluate(tick)
            empty = obj.affine.empty
            if empty is None:
                obj.location, obj.rotation_quaternion, obj.scale, _ = self.xf.split_flat(matrix)
                continue
            translation, outer, scale, inner = self.splitters[obj.name].next(matrix)
            empty.location, empty.rotation_quaternion, empty.scale = translation, outer, scale
            obj.location, obj.rotation_quaternion, obj.scale = (0, 0, 0), inner, (1, 1, 1)


def per_frame_ms(call, frames):
    start = time.perf_counter()
    for f in range(frames):
        call(f)
    return (time.perf_counter() - start) * 1e3 / frames


def timings(scene, keyed, frames):
    from affine_controllers import controllers, live, timing

    def evaluation(f):
        tick = timing.frame_to_tick(scene, f + 0.5)
        for obj in keyed:
            controllers.track(obj).evaluate(tick)

    def at(handler):
        def call(f):
            scene.frame_current, scene.frame_subframe = f, 0.5
            handler(scene)
        return call

    old = PerObjectHandler(keyed)
    return {"evaluation": per_frame_ms(evaluation, frames),
            "per_object": per_frame_ms(at(old), frames),
            "handler": per_frame_ms(at(live.on_frame_change), frames),
            "frame_set": per_frame_ms(lambda f: scene.frame_set(f, subframe=0.5), frames)}


def played(scene, keyed, frames, handler):
    """Every object's (and empty's) world matrix at each frame and half frame, `handler`
    posing them."""
    from affine_controllers import live, playback
    playback.forget_all()  # both start from fresh split states
    handlers = bpy.app.handlers.frame_change_pre
    handlers.remove(live.on_frame_change)
    handlers.append(handler)
    try:
        worlds = []
        for f in range(-2, frames + 3):
            for sub in (0.0, 0.5):
                scene.frame_set(f, subframe=sub)
                worlds.append([list(map(list, obj.matrix_world)) for obj in keyed])
    finally:
        handlers.remove(handler)
        handlers.append(live.on_frame_change)
    return np.array(worlds)


def main(args):
    count = int(args[0]) if args else 300
    frames = int(args[1]) if len(args) > 1 else 100
    addon_utils.enable("affine_controllers", default_set=False, handle_error=None)
    from affine_controllers import live
    scene, keyed = make_scene(count, frames)
    ms = timings(scene, keyed, frames)
    print(f"{len(keyed)} keyed objects, {frames} frames, per frame:\n"
          f"  evaluation alone (Track.evaluate a object)   {ms['evaluation']:.3f} ms\n"
          f"  the live handler (one batched call)          {ms['handler']:.3f} ms  "
          f"({ms['handler'] / ms['evaluation']:.2f} x the evaluation)\n"
          f"  the handler it replaced (one object at once) {ms['per_object']:.3f} ms  "
          f"({ms['per_object'] / ms['evaluation']:.2f} x)\n"
          f"  frame_set with the handler and Blender's own update {ms['frame_set']:.3f} ms")
    batched = played(scene, keyed, frames, live.on_frame_change)
    reference = played(scene, keyed, frames, PerObjectHandler(keyed))
    differ = int((batched != reference).any(axis=(2, 3)).sum())
    print(f"  world matrices at {len(batched)} times: {differ} of {batched.shape[0] * count} "
          f"differ from the one-object-at-a-time handler's (largest difference "
          f"{np.abs(batched - reference).max():.3g})")


main(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])
