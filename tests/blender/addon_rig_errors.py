# The rig (an empty inserted between the object and its former parent, or the object alone
# when flat) and its removal, which restores the hierarchy and world matrix; and every
# operator's error case, which reports an error and leaves the scene as it was.
#
#   blender -b --factory-startup --python addon_rig_errors.py -- OUT_DIR XFHOST

import math
import os
import sys

import bpy
from mathutils import Matrix

sys.path.insert(0, os.path.dirname(__file__))
import addon_checks as checks  # noqa: E402

SHEAR = (1, 0, 0, 0.7, 1, 0, 0, 0, 1, 0, 0, 0)


def select_only(obj):
    bpy.ops.object.select_all(action='DESELECT')
    if obj is not None:
        obj.select_set(True)
    bpy.context.view_layer.objects.active = obj


def close(a, b, limit=1e-5):
    return max(abs(a[r][c] - b[r][c]) for r in range(4) for c in range(4)) <= limit


def rig_failures():
    failures = []
    parent = bpy.data.objects.new("holder", None)
    bpy.context.collection.objects.link(parent)
    parent.matrix_world = Matrix.Translation((1, 2, 3)) @ Matrix.Rotation(0.5, 4, 'Z')
    bpy.ops.mesh.primitive_cube_add(size=1)
    obj = bpy.context.active_object
    obj.name = "child"
    obj.parent = parent
    obj.matrix_parent_inverse = Matrix.Rotation(0.2, 4, 'X')
    obj.matrix_basis = Matrix.Translation((0, 1, 0)) @ Matrix.Diagonal((2, 1, 0.5, 1))
    bpy.context.view_layer.update()
    world, rotation_mode = obj.matrix_world.copy(), obj.rotation_mode
    basis = obj.matrix_basis.copy()
    bpy.context.scene.frame_set(0)
    bpy.ops.affine.add_key()
    bpy.context.view_layer.update()
    empty = bpy.data.objects.get("child_affine")
    if empty is None or obj.parent != empty or empty.parent != parent:
        failures.append("the empty child_affine is not between child and holder")
    if not close(obj.matrix_world, world):
        failures.append("keying moved the object")
    bpy.ops.affine.remove_controller()
    bpy.context.view_layer.update()
    if "child_affine" in bpy.data.objects or obj.parent != parent:
        failures.append("Remove Controller left the rig")
    if not close(obj.matrix_world, world) or not close(obj.matrix_basis, basis) \
            or obj.rotation_mode != rotation_mode:
        failures.append("Remove Controller did not restore the transform")
    return failures


def flat_failures():
    """Flat: the object alone; exact for a turn with scale, and said to stray with shear."""
    from affine_controllers import controllers, rig
    failures = []
    bpy.ops.mesh.primitive_cube_add(size=1)
    obj = bpy.context.active_object
    obj.name = "flat"
    obj.affine.flat = True
    scene = bpy.context.scene
    for frame, matrix in ((0, Matrix.Identity(4)),
                          (10, Matrix.Rotation(2.0, 4, 'Y') @ Matrix.Diagonal((1, 3, 1, 1)))):
        scene.frame_set(frame)
        obj.matrix_world = matrix
        bpy.ops.affine.add_key()
    if obj.parent is not None or "flat_affine" in bpy.data.objects:
        failures.append("a flat object got a parent empty")
    ticks = list(range(0, 1601, 80))
    if rig.flat_stray(controllers.track(obj).evaluate(ticks)) is not None:
        failures.append("a turn with an axis scale is said to stray when flat")
    bpy.ops.affine.edit_key(matrix=SHEAR)
    stray = rig.flat_stray(controllers.track(obj).evaluate(ticks))
    if stray is None or not 0.1 < stray[0] < 1:
        failures.append(f"a shear of 0.7 does not stray when flat: {stray}")
    obj.affine.flat = False  # the exact form again: now under an empty
    if obj.parent is None or obj.parent.name != "flat_affine":
        failures.append("turning Flat off did not insert the empty")
    return failures


def state():
    """Everything an operator could change, to see that a failing one changed nothing."""
    scene = bpy.context.scene
    objects = {}
    for obj in bpy.data.objects:
        s = obj.affine
        objects[obj.name] = (obj.parent and obj.parent.name, [list(r) for r in obj.matrix_world],
                             [(k.time, tuple(k.matrix)) for k in s.keys], s.baked, s.flat,
                             obj.animation_data and obj.animation_data.action
                             and obj.animation_data.action.name)
    return objects, len(bpy.data.actions), scene.frame_current, scene.render.fps


def error_cases(out):
    """(name, setup, operator call, text the error must contain)."""
    keyed, plain = bpy.data.objects["keyed"], bpy.data.objects["plain"]
    missing = os.path.join(out, "missing.json")
    bad = os.path.join(out, "bad.json")
    with open(bad, "w") as f:
        f.write('{"nodes": [{"name": "x", "controller": "Linear Transform", "keys": '
                '[{"time": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1]]}]}]}')
    exported = os.path.join(out, "refused.txt")
    plain_gltf = os.path.join(out, "no_rate.gltf")
    with open(plain_gltf, "w") as f:
        f.write('{"asset": {"version": "2.0"}, "scenes": [{"nodes": []}], "scene": 0}')
    garbage = os.path.join(out, "garbage.glb")
    with open(garbage, "wb") as f:
        f.write(b"glTF\x02\x00\x00\x00")
    return [
        ("add_key, nothing active", lambda: select_only(None), bpy.ops.affine.add_key,
         "no active object"),
        ("remove_key, no keys", lambda: select_only(plain), bpy.ops.affine.remove_key,
         'has no affine keys'),
        ("remove_key, no such key", lambda: select_only(keyed),
         lambda: bpy.ops.affine.remove_key(index=7), "has no key number 7"),
        ("edit_key, NaN", lambda: select_only(keyed),
         lambda: bpy.ops.affine.edit_key(matrix=(1, 0, 0, 0, math.nan, 0, 0, 0, 1, 0, 0, 0)),
         "matrix[1][1] is nan"),
        ("edit_key, infinity", lambda: select_only(keyed),
         lambda: bpy.ops.affine.edit_key(matrix=(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, math.inf)),
         "matrix[3][2] is"),
        ("edit_key, beyond a float", lambda: select_only(keyed),
         lambda: bpy.ops.affine.edit_key(matrix=(1e39, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)),
         "matrix[0][0] is"),
        ("edit_key, nothing typed", lambda: select_only(keyed), bpy.ops.affine.edit_key,
         "no matrix given"),
        ("edit_key, nothing active", lambda: select_only(None),
         lambda: bpy.ops.affine.edit_key(matrix=SHEAR), "no active object"),
        ("remove_controller, none", lambda: select_only(plain),
         bpy.ops.affine.remove_controller, "has no affine controller"),
        ("clear_bake, nothing baked", lambda: select_only(None), bpy.ops.affine.clear_bake,
         "no baked object"),
        ("bake, nothing keyed selected", lambda: select_only(plain), bpy.ops.affine.bake,
         "no object with affine keys is selected"),
        ("import, no file", lambda: None, lambda: bpy.ops.import_scene.affine(filepath=missing),
         "missing.json"),
        ("import, bad matrix", lambda: None, lambda: bpy.ops.import_scene.affine(filepath=bad),
         "nodes[0].keys[0].matrix"),
        ("export, wrong extension", lambda: None,
         lambda: bpy.ops.export_scene.affine(filepath=exported), "ending in .json or .xfs"),
        ("export glTF, nothing keyed selected", lambda: select_only(plain),
         lambda: bpy.ops.export_scene.affine_gltf(filepath=exported + ".glb",
                                                  use_selection=True),
         "no object with affine keys is selected"),
        ("import glTF, no frame rate in it", lambda: None,
         lambda: bpy.ops.import_scene.affine_gltf(filepath=plain_gltf), "no ticks_per_frame"),
        ("import glTF, not glTF", lambda: None,
         lambda: bpy.ops.import_scene.affine_gltf(filepath=garbage), "not a glTF file"),
    ]


def main():
    out = checks.arguments()[0]
    checks.enable_addon()
    bpy.ops.wm.read_homefile(use_empty=True)
    failures = rig_failures() + flat_failures()
    bpy.ops.mesh.primitive_cube_add(size=1)
    bpy.context.active_object.name = "plain"
    bpy.ops.mesh.primitive_cube_add(size=1)
    keyed = bpy.context.active_object
    keyed.name = "keyed"
    bpy.ops.affine.add_key()
    bpy.ops.affine.edit_key(matrix=SHEAR)
    bpy.context.scene.affine_live = True
    for name, setup, call, text in error_cases(out):
        setup()
        before = state()
        try:
            call()
            failures.append(f"{name}: no error")
        except RuntimeError as error:
            if text not in str(error):
                failures.append(f"{name}: the error does not say {text!r}: {error}")
        if state() != before:
            failures.append(f"{name}: the scene changed")
    if any(os.path.exists(os.path.join(out, n)) for n in ("refused.txt", "refused.txt.glb")):
        failures.append("the refused export wrote a file")
    # A baked object takes no keys until the bake is cleared.
    select_only(keyed)
    bpy.ops.affine.bake()
    before = state()
    try:
        bpy.ops.affine.add_key()
        failures.append("add_key on a baked object: no error")
    except RuntimeError as error:
        if "clear the bake first" not in str(error):
            failures.append(f"add_key on a baked object: {error}")
    if state() != before:
        failures.append("add_key on a baked object changed the scene")
    print(f"  {len(error_cases(out)) + 1} error cases")
    return failures


checks.run(main)
