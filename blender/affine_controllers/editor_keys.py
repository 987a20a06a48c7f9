"""The affine keys as keyframes in Blender's editors: one keyframe a key on the object's custom
property "affine_keys", so that the timeline, Dope Sheet and Graph Editor show them and jump
to key stops there. The affine keys stay the one source of truth, kept in step both ways:

- keys -> keyframes: when the keys changed since the keyframes were written (the settings'
  revision, the frame rate or the object's action differ from the stamp left by the last
  sync), the curve is written again from the keys;
- keyframes -> keys: otherwise, a keyframe moved (a grab) retimes its key, a deleted one
  deletes it, a duplicated one copies it. Each keyframe's value is its key's ident, which a
  grab in the Dope Sheet leaves as it is, so keys are told apart whatever their order.

Each sync ends with the stamp matching keys and curve, so the sync after it finds nothing
to do: what one side writes is never read back as a change of the other. Reading never
adds, removes or reorders keyframe points, only keys (Blender's grab holds pointers into
the points while it runs)."""

import bpy
import numpy as np

from . import properties, timing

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


def _frames32(scene, ticks):
    """The frames the curve holds for `ticks`, as the curve's float32 holds them."""
    return np.array([timing.tick_to_frame(scene, t) for t in ticks], dtype=np.float32)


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
    co[0::2] = _frames32(scene, [key.time for key in keys])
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


def read(obj, scene, frames, values):
    """Bring the keys to the keyframe points (frames, values); a note of what changed, or
    None. Points that name no key are left alone."""
    settings = obj.affine
    keys = {key.ident: key for key in settings.keys}
    if _in_step(scene, keys, frames, values):
        return None
    ticks = _ticks(scene, keys, frames, values)
    matched, renamed = _match(keys, ticks, values)
    plan = _plan(keys, matched)
    made = []
    if plan is not None:
        moved, removed, copies = plan
        for ident, tick in moved.items():
            keys[ident].time = tick
        # Read before adding: adding to a collection may move its items.
        made = [(point, tick, tuple(keys[ident].matrix))
                for ident, found in copies.items() for point, tick in found]
        renamed += [(point, _add_key(settings, tick, matrix)) for point, tick, matrix in made]
        for index in sorted((i for i, key in enumerate(settings.keys) if key.ident in removed),
                            reverse=True):
            settings.keys.remove(index)
        _sort(settings)
        properties.changed(settings)
    if renamed:  # each point names its key again, in place: no point added or moved
        for point, ident in renamed:
            values[point] = ident
        co = np.empty(2 * len(values), dtype=np.float32)
        co[0::2], co[1::2] = frames, values
        curve_of(obj).keyframe_points.foreach_set("co", co)
    _stamp(obj, scene)
    if plan is None:
        return None
    parts = [f"{len(moved)} retimed" if moved else "", f"{len(removed)} deleted" if removed
             else "", f"{len(made)} copied" if made else ""]
    return f'"{obj.name}": keys ' + ", ".join(p for p in parts if p) + " in an editor"


def _in_step(scene, keys, frames, values):
    """Whether the points are the keys' keyframes exactly (the common case, checked at
    once)."""
    if len(frames) != len(keys):
        return False
    idents = np.array(list(keys), dtype=np.float32)
    want = _frames32(scene, [key.time for key in keys.values()])
    order, got = np.argsort(idents), np.argsort(values)
    return bool(np.array_equal(idents[order], values[got])
                and np.array_equal(want[order], frames[got]))


def _ticks(scene, keys, frames, values):
    """The tick of each point (None where it has none). A point still on the frame of the key
    its value names (as float32 holds that frame) keeps the key's tick exactly."""
    on_frame = dict(zip(keys, _frames32(scene, [key.time for key in keys.values()])))
    ticks = []
    for frame, value in zip(frames, values):
        ident = int(value) if np.isfinite(value) and value == int(value) else None
        if ident in keys and frame == on_frame[ident]:
            ticks.append(keys[ident].time)
            continue
        try:
            ticks.append(timing.frame_to_tick(scene, float(frame)) if np.isfinite(frame)
                         else None)
        except ValueError:
            ticks.append(None)  # beyond the ticks: not a place for a key
    return ticks


def _match(keys, ticks, values):
    """(ident -> [(point, tick)], [(point, ident)] for points whose value must be set back).

    A point whose value is a key's ident is that key's. A point whose value is not (Blender
    averages the values of keyframes it merges onto one frame, and the Graph Editor drags
    values) takes a key that has no point of its own: the one that moved onto its frame,
    as Blender keeps the moved keyframe, else the one whose ident is nearest."""
    matched, loose = {}, []
    for point, (tick, value) in enumerate(zip(ticks, values)):
        if tick is None:
            continue
        if value == int(value) and int(value) in keys:
            matched.setdefault(int(value), []).append((point, tick))
        elif np.isfinite(value):
            loose.append(point)
    free = [ident for ident in keys if ident not in matched]
    renamed = []
    for point in loose:
        if not free:
            break
        ident = min(free, key=lambda i: (keys[i].time == ticks[point], abs(i - values[point])))
        free.remove(ident)
        matched[ident] = [(point, ticks[point])]
        renamed.append((point, ident))
    return matched, renamed


def _plan(keys, matched):
    """(moved {ident: tick}, removed {ident}, copies {ident: [(point, tick)]}), or None when
    the points are where the keys are. Two keys on one tick: the one that moved there wins,
    as a keyframe moved onto another replaces it."""
    moved, removed, copies = {}, set(), {}
    for ident, key in keys.items():
        found = matched.get(ident, [])
        if not found:
            removed.add(ident)
            continue
        found.sort(key=lambda point_tick: abs(point_tick[1] - key.time))
        if found[0][1] != key.time:
            moved[ident] = found[0][1]
        if len(found) > 1:
            copies[ident] = found[1:]
    if not (moved or removed or copies):
        return None
    owner = {}  # tick -> ident, the moved keys first
    for ident in sorted(keys, key=lambda i: i not in moved):
        if ident in removed:
            continue
        tick = moved.get(ident, keys[ident].time)
        if tick in owner:
            removed.add(ident)
        else:
            owner[tick] = ident
    for ident in list(copies):
        kept = []
        for point, tick in copies[ident]:
            if tick not in owner:
                owner[tick] = ident
                kept.append((point, tick))
        copies[ident] = kept
        if not kept:
            del copies[ident]
    return moved, removed, copies


def _add_key(settings, tick, matrix):
    """A new key (its ident new too) at `tick` with `matrix`; its ident."""
    ident = max(k.ident for k in settings.keys) + 1
    key = settings.keys.add()
    key.time = tick
    key.matrix = matrix
    key.ident = ident
    return ident


def _sort(settings):
    """The keys in time order, as the panel and Add Key keep them."""
    for target in range(len(settings.keys)):
        times = [settings.keys[i].time for i in range(target, len(settings.keys))]
        first = target + int(np.argmin(times))
        if first != target:
            settings.keys.move(first, target)
    settings.active_key = min(settings.active_key, len(settings.keys) - 1)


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
    return read(obj, scene, frames, values)


def _keep_baked(obj, scene, frames, values):
    """A baked object's keys stay as they are until the bake is cleared (as Add Key refuses
    them): keyframes moved or deleted go back to the keys."""
    keys = {key.ident: key for key in obj.affine.keys}
    if _in_step(scene, keys, frames, values):
        return None
    matched, renamed = _match(keys, _ticks(scene, keys, frames, values), values)
    if _plan(keys, matched) is None and not renamed:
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
