"""What an editor did to the keys' keyframes (editor_keys.py), brought to the keys: a
keyframe moved retimes its key, a deleted one deletes it, a duplicated one copies it. Each
keyframe's value is its key's ident, which a grab in the Dope Sheet leaves as it is, so the
keys are told apart whatever order the keyframes end up in. Nothing here adds, removes or
reorders keyframe points (Blender's grab holds on to them while it runs); only the values
of points that no longer name their key are set back, in place."""

import numpy as np

from . import properties, timing


def frames32(scene, ticks):
    """The frames the curve holds for `ticks`, as the curve's float32 holds them."""
    return np.array([timing.tick_to_frame(scene, t) for t in ticks], dtype=np.float32)


def read(obj, scene, curve, frames, values):
    """Bring the keys of `obj` to the points (frames, values) of its keys' `curve`; a note
    of what changed, or None. Points that name no key are left alone."""
    settings = obj.affine
    keys = {key.ident: key for key in settings.keys}
    if in_step(scene, keys, frames, values):
        return None
    matched, renamed = match(keys, point_ticks(scene, keys, frames, values), values)
    edits = plan(keys, matched)
    made = [] if edits is None else _apply(settings, keys, *edits)
    renamed += made
    if renamed:  # each point names its key again, in place: no point added or moved
        for point, ident in renamed:
            values[point] = ident
        co = np.empty(2 * len(values), dtype=np.float32)
        co[0::2], co[1::2] = frames, values
        curve.keyframe_points.foreach_set("co", co)
    if edits is None:
        return None
    moved, removed, _ = edits
    parts = [f"{len(moved)} retimed" if moved else "", f"{len(removed)} deleted" if removed
             else "", f"{len(made)} copied" if made else ""]
    return f'"{obj.name}": keys ' + ", ".join(p for p in parts if p) + " in an editor"


def _apply(settings, keys, moved, removed, copies):
    """Move, remove and copy keys as planned; [(point, ident)] of the copies made."""
    for ident, tick in moved.items():
        keys[ident].time = tick
    # Read before adding: adding to a collection may move its items.
    wanted = [(point, tick, tuple(keys[ident].matrix))
              for ident, found in copies.items() for point, tick in found]
    made = [(point, _add_key(settings, tick, matrix)) for point, tick, matrix in wanted]
    for index in sorted((i for i, key in enumerate(settings.keys) if key.ident in removed),
                        reverse=True):
        settings.keys.remove(index)
    _sort(settings)
    properties.changed(settings)
    return made


def in_step(scene, keys, frames, values):
    """Whether the points are the keys' keyframes exactly (the common case, checked at
    once)."""
    if len(frames) != len(keys):
        return False
    idents = np.array(list(keys), dtype=np.float32)
    want = frames32(scene, [key.time for key in keys.values()])
    order, got = np.argsort(idents), np.argsort(values)
    return bool(np.array_equal(idents[order], values[got])
                and np.array_equal(want[order], frames[got]))


def point_ticks(scene, keys, frames, values):
    """The tick of each point (None where it has none). A point still on the frame of the key
    its value names (as float32 holds that frame) keeps the key's tick exactly."""
    on_frame = dict(zip(keys, frames32(scene, [key.time for key in keys.values()])))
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


def match(keys, ticks, values):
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


def plan(keys, matched):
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
