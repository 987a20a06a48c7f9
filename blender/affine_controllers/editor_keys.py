"""The affine keys as keyframes in Blender's editors: one keyframe a key on the object's custom
property "affine_keys", so that the timeline, Dope Sheet and Graph Editor show them and jump
to key stops there. The affine keys stay the one source of truth, kept in step both ways:

- keys -> keyframes: when the keys changed since the keyframes were written (the settings'
  revision, the frame rate or the object's action differ from the stamp left by the last
  sync), the curve is written again from the keys;
- keyframes -> keys: otherwise, what an editor did to the keyframes goes to the keys
  (keyframe_edits.py).

Each sync ends with the stamp matching keys and curve, so the sync after it finds nothing
to do: what one side writes is never read back as a change of the other. Reading never
adds, removes or reorders keyframe points, only keys (Blender's grab holds pointers into
the points while it runs)."""

import bpy
import numpy as np

from . import properties, timing
from .keyframe_edits import frames32, in_step, match, plan, point_ticks, read

PROPERTY = "affine_keys"
DATA_PATH = f'["{PROPERTY}"]'
OURS = "affine_keys"  # a custom property on the actions made here to hold the keyframes
_CONSTANT = 0  # the index of 'CONSTANT' among the keyframe interpolation types


class Refusal(str):
    """A note of an editor's change that was undone, for the console."""


def _action(obj):
    data = obj.animation_data
    return data.action if data else None


def curve_of(obj):
    """The keyframes' F-curve of `obj`, or None."""
    action = _action(obj)
    return action.fcurves.find(DATA_PATH) if action else None


def _shared(action):
    return action.users - int(action.use_fake_user) > 1


def _ensure_idents(settings):
    """Give every key an ident of its own (>0); whether any was given."""
    seen, given = set(), False
    top = max((key.ident for key in settings.keys), default=0)
    for key in settings.keys:
        if key.ident <= 0 or key.ident in seen:
            top += 1
            key.ident = top
            given = True
        seen.add(key.ident)
    return given


def _stamp(obj, scene):
    settings = obj.affine
    action = _action(obj)
    settings.shown_revision = settings.revision
    settings.shown_action = action.name if action else ""
    settings.shown_ticks_per_frame = timing.ticks_per_frame(scene)


def _keys_changed(settings, scene):
    now = timing.ticks_per_frame(scene)
    return (settings.shown_revision != settings.revision
            or abs(settings.shown_ticks_per_frame - now) > 1e-6 * now)


def write(obj, scene):
    """The curve made again from the keys (in the object's action, or one made for it)."""
    settings = obj.affine
    keys = list(settings.keys)
    action = _action(obj)
    old = bpy.data.actions.get(settings.shown_action)
    if action is not None and _shared(action):
        action = obj.animation_data.action = action.copy()  # a copy's keys are its own
    if action is None and keys:
        action = bpy.data.actions.new(obj.name + "_affine_keys")
        action[OURS] = True
        obj.animation_data_create().action = action
    if old is not None and old != action and old.users == 0 and old.get(OURS):
        bpy.data.actions.remove(old)  # our action, left behind by a bake or a copy
    curve = action.fcurves.find(DATA_PATH) if action else None
    if not keys:
        if curve is not None:
            action.fcurves.remove(curve)
        _stamp(obj, scene)
        return
    obj[PROPERTY] = keys[0].ident
    if curve is None:
        curve = action.fcurves.new(DATA_PATH, action_group="Affine Keys")
    points = curve.keyframe_points
    while len(points) > len(keys):
        points.remove(points[-1], fast=True)
    points.add(len(keys) - len(points))
    co = np.empty(2 * len(keys), dtype=np.float32)
    co[0::2] = frames32(scene, [key.time for key in keys])
    co[1::2] = [key.ident for key in keys]
    points.foreach_set("co", co)
    points.foreach_set("interpolation", [_CONSTANT] * len(keys))
    curve.update()
    _stamp(obj, scene)


def _points(curve):
    co = np.empty(2 * len(curve.keyframe_points), dtype=np.float32)
    curve.keyframe_points.foreach_get("co", co)
    return co[0::2], co[1::2]


def _deleted_everywhere(settings, action):
    """Whether the user deleted every keyframe: Blender then drops the curve, and the action
    from the object when it is left empty."""
    shown = bpy.data.actions.get(settings.shown_action) if settings.shown_action else None
    return (shown is not None and shown.fcurves.find(DATA_PATH) is None
            and action in (None, shown))


def sync(obj, scene):
    """Keys and keyframes in step (see the module's note); a note when an editor changed the
    keys, or None."""
    settings = obj.affine
    given = _ensure_idents(settings)
    action = _action(obj)
    if given or _keys_changed(settings, scene):
        write(obj, scene)
        return None
    if settings.keys and _deleted_everywhere(settings, action):
        settings.keys.clear()
        properties.changed(settings)
        write(obj, scene)
        return f'"{obj.name}": every key deleted in an editor'
    curve = action.fcurves.find(DATA_PATH) if action else None
    if curve is None or action.name != settings.shown_action or _shared(action):
        write(obj, scene)  # another action now (a bake, a cleared bake, a copy's)
        return None
    frames, values = _points(curve)
    if settings.baked:
        return _keep_baked(obj, scene, frames, values)
    note = read(obj, scene, curve, frames, values)
    _stamp(obj, scene)
    return note


def _keep_baked(obj, scene, frames, values):
    """A baked object's keys stay as they are until the bake is cleared (as Add Key refuses
    them): keyframes moved or deleted go back to the keys."""
    keys = {key.ident: key for key in obj.affine.keys}
    if in_step(scene, keys, frames, values):
        return None
    matched, renamed = match(keys, point_ticks(scene, keys, frames, values), values)
    if plan(keys, matched) is None and not renamed:
        return None
    write(obj, scene)
    return Refusal(f'"{obj.name}" is baked: its keys stay where they are in the editors; '
                   "clear the bake first")


def remove(obj):
    """Take the keyframes away with the controller."""
    action = _action(obj)
    curve = curve_of(obj)
    if curve is not None:
        action.fcurves.remove(curve)
    if action is not None and action.get(OURS) and not action.fcurves:
        obj.animation_data.action = None
        if action.users == 0:
            bpy.data.actions.remove(action)
    if PROPERTY in obj.keys():
        del obj[PROPERTY]
    obj.affine.shown_action = ""


def is_keys_curve(curve):
    return curve.data_path == DATA_PATH
