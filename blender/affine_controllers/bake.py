"""Bake: the controllers' motion as keyframes that Blender plays without the add-on, at every
frame of the scene's range and at every key: location, rotation quaternion and scale on the
empty, rotation quaternion on the object (or all three on the object, flat); linear
interpolation, quaternion signs continuous."""

import bpy
import numpy as np

from . import controllers, editor_keys, live, native, rig, timing

BAKE_MARK = "affine_bake"  # a custom property on the actions the bake made
_LINEAR = 1  # the index of 'LINEAR' among the keyframe interpolation types


def chosen_objects(context, want):
    """The selected objects that pass `want`, or every such object when none is selected."""
    selected = [obj for obj in context.selected_objects if want(obj)]
    return selected if context.selected_objects else [
        obj for obj in context.scene.objects if want(obj)]


def sample_ticks(scene, settings):
    frames = range(scene.frame_start, scene.frame_end + 1)
    ticks = {timing.frame_to_tick(scene, f) for f in frames} | {key.time for key in settings.keys}
    return sorted(ticks)


def _is_bake(action):
    return action is not None and action.get(BAKE_MARK, False)


def foreign_action(obj):
    """What an action on the object or its empty that the bake did not make animates, if
    anything besides the keys' own keyframes (editor_keys)."""
    for target in (obj, obj.affine.empty):
        data = target.animation_data if target else None
        action = data.action if data else None
        if action is None or _is_bake(action):
            continue
        paths = sorted({c.data_path for c in action.fcurves if not editor_keys.is_keys_curve(c)})
        if paths:
            return (f'"{target.name}" has keyframes of its own ({", ".join(paths)}) in action '
                    f'"{action.name}"')
    return None


def _write_action(target, frames, channels):
    """A new action on `target` with one linear F-curve per (data path, index, values)."""
    data = target.animation_data or target.animation_data_create()
    action = bpy.data.actions.new(target.name + "_bake")
    action[BAKE_MARK] = True
    data.action = action
    co = np.empty(2 * len(frames), dtype=np.float32)
    co[0::2] = frames
    for path, index, values in channels:
        curve = action.fcurves.new(path, index=index)
        curve.keyframe_points.add(len(frames))
        co[1::2] = values
        curve.keyframe_points.foreach_set("co", co)
        curve.keyframe_points.foreach_set("interpolation", [_LINEAR] * len(frames))
        curve.update()


def _channels(path, values):
    return [(path, i, values[:, i]) for i in range(values.shape[1])]


def plan(obj, scene):
    """What baking `obj` writes: [(target, frames, channels)], and the flat form's stray
    (residual, tick) or None. Raises ValueError for motion that cannot be written."""
    settings = obj.affine
    ticks = sample_ticks(scene, settings)
    matrices = controllers.track(obj).evaluate(np.array(ticks, dtype=np.int64))
    if not np.isfinite(matrices).all():
        raise ValueError(f'"{obj.name}": the controller gives a matrix that is not finite')
    frames = np.array([timing.tick_to_frame(scene, t) for t in ticks])
    if settings.empty is None:
        translation, rotation, scale, _ = native.xf().split_flat(matrices)
        stray = rig.flat_stray(matrices)
        channels = (_channels("location", translation) + _channels("rotation_quaternion", rotation)
                    + _channels("scale", scale))
        return [(obj, frames, channels)], stray and (stray[0], ticks[stray[1]])
    translation, outer, scale, inner = native.xf().split_exact(matrices)
    return [(settings.empty, frames, _channels("location", translation)
             + _channels("rotation_quaternion", outer) + _channels("scale", scale)),
            (obj, frames, _channels("rotation_quaternion", inner))], None


def clear(obj):
    for target in (obj, obj.affine.empty):
        data = target.animation_data if target else None
        if data and _is_bake(data.action):
            action = data.action
            data.action = None
            if action.users == 0:
                bpy.data.actions.remove(action)
    obj.affine.baked = False


def write(obj, writes):
    clear(obj)
    for target, frames, channels in writes:
        _write_action(target, frames, channels)
    if obj.affine.empty is not None:
        obj.location = (0, 0, 0)
        obj.scale = (1, 1, 1)
    obj.affine.baked = True


class AFFINE_OT_bake(bpy.types.Operator):
    """Keyframes for every frame of the scene range and every key, from the controllers, on
    the selected keyed objects (or all of them when none is selected)"""
    bl_idname = "affine.bake"
    bl_label = "Bake"
    bl_options = {'REGISTER', 'UNDO'}

    def execute(self, context):
        objects = chosen_objects(context, lambda obj: obj.affine.keyed())
        if not objects:
            self.report({'ERROR'}, "Bake: no object with affine keys"
                        + (" is selected" if context.selected_objects else " in the scene"))
            return {'CANCELLED'}
        plans = []
        for obj in objects:
            problem = foreign_action(obj)
            if problem:
                self.report({'ERROR'}, f"Bake: {problem}; nothing was baked")
                return {'CANCELLED'}
            try:
                plans.append((obj, plan(obj, context.scene)))
            except ValueError as error:
                self.report({'ERROR'}, f"Bake: {error}; nothing was baked")
                return {'CANCELLED'}
        for obj, (writes, stray) in plans:
            write(obj, writes)
            if stray:
                self.report({'WARNING'}, f'Bake: "{obj.name}" is flat, and the one-node form '
                            f"strays from the motion by {stray[0]:.6g} at {stray[1]} ticks; "
                            "the two-node form (Flat off) is exact")
        self.report({'INFO'}, f"Baked {len(plans)} object{'s' if len(plans) != 1 else ''}")
        return {'FINISHED'}


class AFFINE_OT_clear_bake(bpy.types.Operator):
    """Remove the baked keyframes of the selected objects (or all of them), so that the
    controllers play them again"""
    bl_idname = "affine.clear_bake"
    bl_label = "Clear Bake"
    bl_options = {'REGISTER', 'UNDO'}

    def execute(self, context):
        objects = chosen_objects(context, lambda obj: obj.affine.baked)
        if not objects:
            self.report({'ERROR'}, "Clear Bake: no baked object"
                        + (" is selected" if context.selected_objects else " in the scene"))
            return {'CANCELLED'}
        for obj in objects:
            clear(obj)
        live.pose_scene(context.scene)
        return {'FINISHED'}


CLASSES = (AFFINE_OT_bake, AFFINE_OT_clear_bake)


register, unregister = bpy.utils.register_classes_factory(CLASSES)
