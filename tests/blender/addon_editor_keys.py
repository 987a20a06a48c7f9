# The affine keys as keyframes in Blender's editors: the keyframes sit on the key frames and
# jump to key stops there; moving, deleting and duplicating them in the Dope Sheet (through
# its own operators, or by moving a point's co[0] as a grab does) changes the keys, and the
# motion then follows `xfhost eval` of the changed keys, written here from the keys as they
# were, at every frame and half frame.
#
#   blender -b --factory-startup --python addon_editor_keys.py -- OUT_DIR XFHOST

import json
import os
import sys

import bpy
import numpy as np
from mathutils import Matrix

sys.path.insert(0, os.path.dirname(__file__))
import addon_checks as checks  # noqa: E402

FPS, TPF = 30, 160
FRAMES = range(0, 19)
SHEAR = (1, 0, 0, 0.7, 1, 0, 0, 0, 1, 2, 0, 1)  # host rows: x, y, z axis images, translation
POSES = {0: Matrix.Identity(4),
         6: Matrix.Translation((1, 2, 0)) @ Matrix.Rotation(2.0, 4, 'Z'),
         12: Matrix.Translation((0, 0, 3)) @ Matrix.Diagonal((-1, 1, 0.5, 1))}
DATA_PATH = '["affine_keys"]'


def keyed_cube(name):
    """A cube keyed at POSES through Add Key, the key at frame 6 a typed shear."""
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = FPS, 1
    scene.frame_start, scene.frame_end = FRAMES[0], FRAMES[-1]
    obj = bpy.data.objects.new(name, bpy.data.meshes.new(name))
    scene.collection.objects.link(obj)
    select(obj)
    for frame, pose in POSES.items():
        scene.frame_set(frame)
        obj.matrix_world = pose
        bpy.context.view_layer.update()
        bpy.ops.affine.add_key()
        if frame == 6:
            bpy.ops.affine.edit_key(matrix=SHEAR)
    return obj


def select(obj):
    for other in bpy.data.objects:
        other.select_set(other == obj)
    bpy.context.view_layer.objects.active = obj


def curve(obj):
    action = obj.animation_data and obj.animation_data.action
    return action.fcurves.find(DATA_PATH) if action else None


def points(obj):
    """(frame, value) of each keyframe of the keys' curve, in frame order."""
    found = curve(obj)
    return sorted(tuple(p.co) for p in found.keyframe_points) if found else []


def keys_of(obj):
    """(frame, matrix) of each affine key."""
    return [(key.time / TPF, tuple(key.matrix)) for key in obj.affine.keys]


def dope_sheet(call):
    """Run `call` in a Dope Sheet (the first area of the window turned into one)."""
    window = bpy.context.window_manager.windows[0]
    area = window.screen.areas[0]
    area.type = 'DOPESHEET_EDITOR'
    region = next(r for r in area.regions if r.type == 'WINDOW')
    with bpy.context.temp_override(window=window, screen=window.screen, area=area,
                                   region=region):
        return call()


def select_points(obj, frames):
    """Those of the keys' keyframes, and no other keyframe (a bake's)."""
    for action in bpy.data.actions:
        for other in action.fcurves:
            for point in other.keyframe_points:
                chosen = other == curve(obj) and point.co[0] in frames
                point.select_control_point = chosen
                point.select_left_handle = point.select_right_handle = chosen


def move_point(obj, frame, to):
    """As a grab writes a keyframe: its co[0], then Blender's update."""
    point = next(p for p in curve(obj).keyframe_points if p.co[0] == frame)
    point.co[0] = to
    bpy.context.view_layer.update()


def grab(obj, frame, by):
    select_points(obj, [frame])
    dope_sheet(lambda: bpy.ops.transform.transform(mode='TIME_TRANSLATE', value=(by, 0, 0, 0)))
    bpy.context.view_layer.update()


def delete(obj, frames):
    select_points(obj, frames)
    dope_sheet(bpy.ops.action.delete)
    bpy.context.view_layer.update()


def duplicate(obj, frame, by):
    select_points(obj, [frame])
    dope_sheet(lambda: bpy.ops.action.duplicate_move(
        TRANSFORM_OT_transform={"mode": 'TIME_TRANSLATE', "value": (by, 0, 0, 0)}))
    bpy.context.view_layer.update()


def retimed(keys, moves):
    """The keys with the key at each frame of `moves` moved to its new frame (None: gone;
    a list: copies), the one moved onto a frame replacing the key there."""
    placed = dict(keys)
    for frame, to in moves.items():
        matrix = placed.pop(frame)
        for new in to if isinstance(to, list) else [] if to is None else [to]:
            placed[new] = matrix
        if isinstance(to, list):
            placed[frame] = matrix
    return sorted(placed.items())


# (label, edit of the Dope Sheet, {key frame: where it goes} as `retimed` takes it)
EDITS = [
    ("co[0] moved", lambda obj: move_point(obj, 6, 9), {6: 9}),
    ("grabbed past the next key", lambda obj: grab(obj, 6, 9), {6: 15}),
    ("grabbed onto the next key", lambda obj: grab(obj, 6, 6), {6: 12}),
    ("grabbed to before the first", lambda obj: grab(obj, 12, -10), {12: 2}),
    ("deleted", lambda obj: delete(obj, [6]), {6: None}),
    ("duplicated", lambda obj: duplicate(obj, 6, 2), {6: [6, 8]}),
    ("all deleted", lambda obj: delete(obj, [0, 6, 12]), {0: None, 6: None, 12: None}),
    ("grabbed on a baked object", lambda obj: baked_then(obj, lambda: grab(obj, 6, 3)), {}),
    ("deleted on a baked object", lambda obj: baked_then(obj, lambda: delete(obj, [6])), {}),
]


def baked_then(obj, edit):
    """Bake, then `edit`: a baked object's keys stay until the bake is cleared."""
    bpy.ops.affine.bake()
    bpy.context.view_layer.update()
    edit()



def expected_motion(out, label, obj, keys):
    """Tick -> xfhost eval of `keys` (frame, 12 numbers) under the object's controller."""
    path = os.path.join(out, "editor_" + label.replace(" ", "_").replace("[", "").replace(
        "]", "") + ".json")
    node = {"name": obj.name, "controller": obj.affine.controller,
            "keys": [{"time": round(frame * TPF),
                      "matrix": [list(np.float32(m[3 * r:3 * r + 3]).tolist()) for r in range(4)]}
                     for frame, m in keys]}
    with open(path, "w") as f:
        json.dump({"ticks_per_frame": TPF, "nodes": [node]}, f)
    return checks.xfhost_eval(XFHOST, path, obj.name, 0, FRAMES[-1] * TPF + TPF, TPF // 2)


def motion_failures(label, obj, table):
    """At every frame and half frame; a bake, which is linear between frames, at frames."""
    scene, worst, failures = bpy.context.scene, 0.0, []
    for f in FRAMES:
        for sub in (0.0,) if obj.affine.baked else (0.0, 0.5):
            scene.frame_set(f, subframe=sub)
            off = checks.share_off(checks.world(obj), table[round((f + sub) * TPF)])
            worst = max(worst, off)
            if not off <= checks.TOLERANCE:
                failures.append(f"{label}: off xfhost by {off:.3g} at frame {f + sub:g}")
    return worst, failures


def in_step_failures(label, obj):
    """The keyframes are the keys, and a sync after the sync changes nothing."""
    from affine_controllers import live
    revision = obj.affine.revision
    for _ in range(2):
        live.sync_editor_keys(bpy.context.scene)
    idents = [key.ident for key in obj.affine.keys]
    failures = []
    if obj.affine.revision != revision:
        failures.append(f"{label}: a sync after the sync changed the keys")
    want = sorted((frame, float(i)) for (frame, _), i in zip(keys_of(obj), idents))
    if points(obj) != want or len(set(idents)) != len(idents):
        failures.append(f"{label}: keyframes {points(obj)}, keys {want}")
    return failures


def edit_failures(out):
    failures = []
    for label, edit, moves in EDITS:
        obj = keyed_cube("edited")
        want = retimed(keys_of(obj), moves)
        edit(obj)
        got = keys_of(obj)
        if [(f, np.float32(m).tolist()) for f, m in got] != [
                (f, np.float32(m).tolist()) for f, m in want]:
            failures.append(f"{label}: keys at {[f for f, _ in got]}, want "
                            f"{[f for f, _ in want]}")
            continue
        failures += in_step_failures(label, obj)
        if want:
            worst, off = motion_failures(label, obj, expected_motion(out, label, obj, want))
            failures += off
            print(f"  {label}: keys at frames {[f for f, _ in got]}, largest error {worst:.3g}")
        else:
            print(f"  {label}: no keys left, keyframes {points(obj)}")
    return failures


def shown_failures():
    """Keyframes on the key frames, jump to key stopping at each, a copy's own, and none left
    after Remove Controller."""
    obj = keyed_cube("shown")
    failures = []
    if [f for f, _ in points(obj)] != list(POSES):
        failures.append(f"keyframes at {points(obj)}, keys at {list(POSES)}")
    scene = bpy.context.scene
    scene.frame_set(0)
    stops = []
    for _ in POSES:
        dope_sheet(lambda: bpy.ops.screen.keyframe_jump(next=True))
        stops.append(scene.frame_current)
    if stops != list(POSES)[1:] + [list(POSES)[-1]]:
        failures.append(f"jump to key stops at {stops}")
    copy = obj.copy()  # shares the object's action
    scene.collection.objects.link(copy)
    bpy.context.view_layer.update()
    move_point(copy, 6, 9)
    if [f for f, _ in keys_of(obj)] != list(POSES) or [f for f, _ in keys_of(copy)] != [0, 9, 12]:
        failures.append(f"a copy's keyframe moved: the original's keys at "
                        f"{[f for f, _ in keys_of(obj)]}, the copy's {[f for f, _ in keys_of(copy)]}")
    print(f"  keyframes at {[f for f, _ in points(obj)]}, jump to key stops at {stops}")
    action = obj.animation_data.action.name
    select(obj)
    bpy.ops.affine.remove_controller()
    if curve(obj) is not None or "affine_keys" in obj.keys() or action in bpy.data.actions:
        failures.append(f"Remove Controller left the keys' keyframes (action {action})")
    return failures


def main():
    global XFHOST
    out, XFHOST = checks.arguments()[:2]
    checks.enable_addon()
    return shown_failures() + edit_failures(out)


checks.run(main)
