# What Blender users do without thinking, done to keyed objects: each case compares world
# matrices at every frame and half frame with `xfhost eval` of the same keys (times the
# parent where there is one), or with the pose on screen when the key was added.
#
#   blender -b --factory-startup --python addon_habits.py -- OUT_DIR XFHOST

import os
import sys

import bpy
from mathutils import Matrix

sys.path.insert(0, os.path.dirname(__file__))
import addon_checks as checks  # noqa: E402

FPS, TPF = 30, 160
FRAMES = range(0, 13)
SUBFRAMES = (0.0, 0.5)
SHEAR = (1, 0, 0, 0.7, 1, 0, 0, 0, 1, 2, 0, 1)  # host rows: x, y, z axis images, translation
POSES = {0: Matrix.Identity(4),
         6: Matrix.Translation((1, 2, 0)) @ Matrix.Rotation(2.0, 4, 'Z')
         @ Matrix.Diagonal((2, 1, 0.5, 1)),
         12: Matrix.Translation((0, 0, 3)) @ Matrix.Rotation(0.5, 4, 'X')}


def fresh_scene():
    bpy.ops.wm.read_homefile(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps, scene.render.fps_base = FPS, 1
    scene.frame_start, scene.frame_end = FRAMES[0], FRAMES[-1]
    return scene


def select_only(*objects):
    bpy.ops.object.select_all(action='DESELECT')
    for obj in objects:
        obj.select_set(True)
    bpy.context.view_layer.objects.active = objects[0] if objects else None


def cube(name, collection=None):
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata([(x, y, z) for x in (0, 1) for y in (0, 1) for z in (0, 1)], [], [])
    obj = bpy.data.objects.new(name, mesh)
    (collection or bpy.context.scene.collection).objects.link(obj)
    return obj


def key_poses(obj, shear_at=None):
    """Key `obj` at each of POSES (its world matrix set there), a shear typed at `shear_at`;
    returns {frame: world matrix on screen after keying}."""
    scene = bpy.context.scene
    select_only(obj)
    shown = {}
    for frame, pose in POSES.items():
        scene.frame_set(frame)
        obj.matrix_world = pose
        bpy.context.view_layer.update()
        bpy.ops.affine.add_key()
        if frame == shear_at:
            bpy.ops.affine.edit_key(matrix=SHEAR)
        shown[frame] = obj.matrix_world.copy()
    return shown


def to_host(m):
    return [[m[c][r] for c in range(3)] for r in range(4)]


def from_host(rows):
    return Matrix([[rows[c][r] for c in range(3)] + [rows[3][r]] for r in range(3)]
                  + [[0, 0, 0, 1]])


def world_of(obj):
    return obj.evaluated_get(bpy.context.evaluated_depsgraph_get()).matrix_world.copy()


def expected_motion(out, name, objects):
    """Tick -> the controller's matrix of `name` as `xfhost eval` plays the exported scene."""
    path = os.path.join(out, name + ".json")
    select_only(*objects)
    bpy.ops.export_scene.affine(filepath=path, use_selection=True)
    return lambda obj: checks.xfhost_eval(XFHOST, path, obj.name, 0, FRAMES[-1] * TPF + TPF,
                                          TPF // 2)


def compare(label, pairs):
    """Failures where got(frame) differs from want(frame), for (name, got, want) in pairs."""
    failures, worst = [], 0.0
    scene = bpy.context.scene
    for f in FRAMES:
        for sub in SUBFRAMES:
            scene.frame_set(f, subframe=sub)
            for name, got, want in pairs:
                expected = want(f + sub)
                off = checks.share_off(to_host(got(f + sub)), to_host(expected))
                worst = max(worst, off)
                if not off <= checks.TOLERANCE:
                    failures.append(f"{label}: {name} at frame {f + sub:g} off by {off:.3g}")
    print(f"  {label}: largest error {worst:.3g} of (1 + largest entry)")
    return failures


def plays(obj, motion, frame_of=lambda f: Matrix.Identity(4)):
    """(name, got, want): `obj` plays its keys (xfhost's `motion`) in `frame_of`'s frame."""
    table = motion(obj)
    return (obj.name, lambda f: world_of(obj),
            lambda f: frame_of(f) @ from_host(table[round(f * TPF)]))


def case_duplicate(out):
    """Shift-D: the copy gets its own rig; editing or removing the copy leaves the original."""
    fresh_scene()
    original = cube("original")
    key_poses(original, shear_at=6)
    motion = expected_motion(out, "duplicate", [original])
    select_only(original)
    bpy.ops.object.duplicate()
    copy = bpy.context.active_object
    bpy.context.scene.frame_set(0)
    failures = []
    if copy.parent in (None, original.parent) or copy.affine.empty != copy.parent:
        failures.append(f"duplicate: the copy hangs from {copy.parent and copy.parent.name}")
    select_only(copy)
    bpy.ops.affine.edit_key(index=0, matrix=(1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0))
    failures += compare("duplicate, copy edited", [plays(original, motion)])
    select_only(copy)
    bpy.ops.affine.remove_controller()
    return failures + compare("duplicate, copy removed", [plays(original, motion)])


def animated_parent():
    parent = bpy.data.objects.new("mover", None)
    bpy.context.scene.collection.objects.link(parent)
    for frame, x in ((0, 0.0), (12, 10.0)):
        parent.location = (x, 0, 0)
        parent.rotation_euler = (0, 0, x * 0.05)
        parent.keyframe_insert("location", frame=frame)
        parent.keyframe_insert("rotation_euler", frame=frame)
    return parent


def case_animated_parent(out):
    """Keys under a moving parent reproduce the pose on screen; between them the object
    moves with its parent."""
    fresh_scene()
    parent = animated_parent()
    obj = cube("child")
    obj.parent = parent
    shown = key_poses(obj)
    motion = expected_motion(out, "animated_parent", [obj])
    empty = obj.affine.empty
    frame = (lambda f: world_of(parent) @ empty.matrix_parent_inverse)
    failures = compare("animated parent", [plays(obj, motion, frame)])
    for f, pose in shown.items():
        bpy.context.scene.frame_set(f)
        off = checks.share_off(to_host(world_of(obj)), to_host(pose))
        if not off <= checks.TOLERANCE:
            failures.append(f"animated parent: at key frame {f} off the pose on screen by "
                            f"{off:.3g}")
    return failures


def case_reparent(out):
    """Ctrl-P on the object: the new parent goes above the rig, the keys relative to it."""
    fresh_scene()
    obj = cube("reparented")
    key_poses(obj, shear_at=12)
    motion = expected_motion(out, "reparent", [obj])
    holder = bpy.data.objects.new("holder", None)
    bpy.context.scene.collection.objects.link(holder)
    holder.matrix_world = Matrix.Translation((3, -1, 2)) @ Matrix.Rotation(0.4, 4, 'Y')
    bpy.context.scene.frame_set(3)
    select_only(holder, obj)  # the active object becomes the parent
    bpy.context.view_layer.objects.active = holder
    bpy.ops.object.parent_set(type='OBJECT')
    failures = compare("re-parent, parent still", [plays(obj, motion)])
    empty = obj.affine.empty
    if obj.parent != empty or empty.parent != holder:
        failures.append("re-parent: the object is not under its rig under the new parent")
    holder.location.x += 5  # the object now follows its new parent
    frame = (lambda f: world_of(holder) @ empty.matrix_parent_inverse)
    return failures + compare("re-parent, parent moved", [plays(obj, motion, frame)])


def case_deleted_rig(out):
    """The empty deleted by hand is built again, the shear played."""
    fresh_scene()
    obj = cube("unrigged")
    key_poses(obj, shear_at=6)
    motion = expected_motion(out, "deleted_rig", [obj])
    select_only(obj.affine.empty)
    bpy.ops.object.delete()
    failures = compare("deleted rig", [plays(obj, motion)])
    if obj.affine.empty is None or obj.parent != obj.affine.empty:
        failures.append("deleted rig: not built again")
    return failures


def case_collection_instance(out):
    """A collection of keyed objects instanced by an empty plays under the instancer; linked
    from another file, it plays through a library override."""
    scene = fresh_scene()
    props = bpy.data.collections.new("props")
    scene.collection.children.link(props)
    obj = cube("prop", props)
    key_poses(obj, shear_at=6)
    motion = expected_motion(out, "instance", [obj])
    library = os.path.join(out, "props.blend")
    bpy.ops.wm.save_as_mainfile(filepath=library)
    scene.collection.children.unlink(props)  # reached only through the instance now
    instancer = bpy.data.objects.new("instancer", None)
    instancer.instance_type, instancer.instance_collection = 'COLLECTION', props
    scene.collection.objects.link(instancer)
    instancer.location = (0, 4, 0)
    failures = compare("collection instance", [instanced(obj, instancer, motion)])

    scene = fresh_scene()
    scene.affine_live = True
    with bpy.data.libraries.load(library, link=True) as (_, linked):
        linked.collections = ["props"]
    instancer = bpy.data.objects.new("instancer", None)
    instancer.instance_type, instancer.instance_collection = 'COLLECTION', linked.collections[0]
    scene.collection.objects.link(instancer)
    bpy.context.view_layer.update()
    linked.collections[0].override_hierarchy_create(scene, bpy.context.view_layer,
                                                    reference=instancer, do_fully_editable=True)
    override = next(o for o in scene.objects if o.name == "prop" and o.override_library)
    return failures + compare("library override", [plays(override, motion)])


def instanced(obj, instancer, motion):
    """(name, got, want) for the instance of `obj` that `instancer` makes."""
    table = motion(obj)

    def got(_f):
        for instance in bpy.context.evaluated_depsgraph_get().object_instances:
            if instance.is_instance and instance.object.original == obj:
                return instance.matrix_world.copy()
        raise AssertionError("no instance of " + obj.name)
    return (obj.name, got,
            lambda f: instancer.matrix_world @ from_host(table[round(f * TPF)]))


def case_fresh_scene(out):
    """Keys made in a new scene play at once: Live is on by default."""
    fresh_scene()
    obj = cube("fresh")
    key_poses(obj, shear_at=6)
    return compare("fresh scene", [plays(obj, expected_motion(out, "fresh", [obj]))])


def case_appended(out):
    """An object appended from another file plays in its new file."""
    fresh_scene()
    obj = cube("appended")
    key_poses(obj, shear_at=12)
    motion = expected_motion(out, "appended", [obj])
    library = os.path.join(out, "appended.blend")
    bpy.ops.wm.save_as_mainfile(filepath=library)
    fresh_scene()
    bpy.ops.wm.append(directory=library + "/Object/", files=[{"name": "appended"},
                                                             {"name": "appended_affine"}])
    return compare("appended", [plays(bpy.data.objects["appended"], motion)])


def case_frame_rate(out):
    """24 to 30 fps beside a keyframed ball: the keys stay on their frames, as the ball's do,
    each key frame shows the pose keyed there, and the motion is xfhost's of the new keys."""
    scene = fresh_scene()
    scene.render.fps = 24
    ball = cube("ball")
    for frame, x in ((0, 0.0), (12, 5.0)):
        ball.location.x = x
        ball.keyframe_insert("location", index=0, frame=frame)
    obj = cube("retimed")
    shown = key_poses(obj, shear_at=6)
    ball_before = {f: world_of_at(ball, f) for f in FRAMES}
    scene.render.fps = FPS
    scene.frame_set(0)
    failures = []
    frames = [key.frame for key in obj.affine.keys]
    if frames != list(POSES) or keyframes_of(obj) != list(POSES):
        failures.append(f"frame rate: the keys moved to frames {frames}, their keyframes to "
                        f"{keyframes_of(obj)}")
    for f, pose in shown.items():
        off = checks.share_off(to_host(world_of_at(obj, f)), to_host(pose))
        if not off <= checks.TOLERANCE:
            failures.append(f"frame rate: at key frame {f} off the pose keyed there by {off:.3g}")
    if any(world_of_at(ball, f) != m for f, m in ball_before.items()):
        failures.append("frame rate: the keyframed ball moved off its frames")
    motion = expected_motion(out, "frame_rate", [obj])
    return failures + compare("frame rate", [plays(obj, motion)])


def case_keys_follow_seconds(out):
    """Keys Follow: Seconds, then 24 to 30 fps: the keys keep their times in seconds (frame
    6 at 24 fps is frame 7.5 at 30), their keyframes in the editors go with them, the
    keyframed ball stays on its frames, and the motion is xfhost's of the same ticks."""
    scene = fresh_scene()
    scene.render.fps = 24
    scene.affine_keys_follow = 'SECONDS'
    ball = cube("ball")
    for frame, x in ((0, 0.0), (12, 5.0)):
        ball.location.x = x
        ball.keyframe_insert("location", index=0, frame=frame)
    obj = cube("in_seconds")
    key_poses(obj, shear_at=6)
    ticks = [key.time for key in obj.affine.keys]
    ball_before = {f: world_of_at(ball, f) for f in FRAMES}
    scene.render.fps = FPS
    scene.frame_set(0)
    failures = []
    want = [f * FPS / 24 for f in POSES]
    frames = [key.frame for key in obj.affine.keys]
    shown = keyframes_of(obj)
    if [key.time for key in obj.affine.keys] != ticks or frames != want or shown != want:
        failures.append(f"keys follow seconds: keys at frames {frames}, their keyframes at "
                        f"{shown}; want {want}")
    if any(world_of_at(ball, f) != m for f, m in ball_before.items()):
        failures.append("keys follow seconds: the keyframed ball moved off its frames")
    motion = expected_motion(out, "keys_in_seconds", [obj])
    return failures + compare("keys follow seconds", [plays(obj, motion)])


def keyframes_of(obj):
    """The frames of the keys' keyframes in Blender's editors."""
    curve = obj.animation_data.action.fcurves.find('["affine_keys"]')
    return sorted(point.co[0] for point in curve.keyframe_points)


def world_of_at(obj, frame):
    bpy.context.scene.frame_set(frame)
    return world_of(obj)


def case_keyed_at_once(out):
    """Add Key with three objects selected keys all three."""
    fresh_scene()
    objects = [cube(f"many{i}") for i in range(3)]
    scene = bpy.context.scene
    select_only(*objects)
    for frame, pose in POSES.items():
        scene.frame_set(frame)
        for i, obj in enumerate(objects):
            obj.matrix_world = Matrix.Translation((2 * i, 0, 0)) @ pose
        bpy.context.view_layer.update()
        bpy.ops.affine.add_key()
    failures = [f"keyed at once: {obj.name} has {len(obj.affine.keys)} keys"
                for obj in objects if len(obj.affine.keys) != len(POSES)]
    motion = expected_motion(out, "at_once", objects)
    return failures + compare("keyed at once", [plays(obj, motion) for obj in objects])


def case_foreign_action(out):
    """Insert Keyframe on a keyed object: the panel says its action overrides the
    controller, and Bake refuses."""
    from affine_controllers import notes
    fresh_scene()
    obj = cube("overridden")
    key_poses(obj)
    obj.keyframe_insert("location", frame=3)
    said = [text for text, _ in notes.object_notes(obj, bpy.context.scene)]
    action = obj.animation_data.action.name
    failures = [] if any(action in text and "overrides" in text for text in said) else [
        f"foreign action: the panel says {said}"]
    select_only(obj)
    try:
        bpy.ops.affine.bake()
        failures.append("foreign action: Bake did not refuse")
    except RuntimeError as error:
        if action not in str(error):
            failures.append(f"foreign action: Bake says {error}")
    print(f"  foreign action: the panel says {said[0] if said else None!r}")
    return failures


CASES = (case_duplicate, case_animated_parent, case_reparent, case_deleted_rig,
         case_collection_instance, case_fresh_scene, case_appended, case_frame_rate,
         case_keys_follow_seconds, case_keyed_at_once, case_foreign_action)


def main():
    global XFHOST
    out, XFHOST = checks.arguments()[:2]
    checks.enable_addon()
    failures = []
    for case in CASES:
        failures += case(out)
    return failures


checks.run(main)
