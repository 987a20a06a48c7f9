# What the add-on says beside a keyed object's settings, tried as a user meets it: a save and a
# render of a file with live, unbaked objects note them once on the console and then on the
# panel (a baked object is not named); an object linked from another file is noted as one that
# cannot be posed here, and is left as its file has it (with no note of that file's save).
#
#   blender -b --factory-startup --python addon_notes.py -- OUT_DIR

import contextlib
import io
import os
import sys

import bpy
from mathutils import Matrix

sys.path.insert(0, os.path.dirname(__file__))
import addon_checks as checks  # noqa: E402

CONSOLE = "Affine Transform Controllers:"


def keyed(name, x):
    """A cube keyed at frames 0 and 10, x apart."""
    scene = bpy.context.scene
    obj = bpy.data.objects.new(name, bpy.data.meshes.new(name))
    scene.collection.objects.link(obj)
    for other in bpy.data.objects:
        other.select_set(other == obj)
    bpy.context.view_layer.objects.active = obj
    for frame, pose in ((0, Matrix.Identity(4)), (10, Matrix.Translation((x, 0, 0)))):
        scene.frame_set(frame)
        obj.matrix_world = pose
        bpy.context.view_layer.update()
        bpy.ops.affine.add_key()
    return obj


def said(obj):
    from affine_controllers import notes
    return " | ".join(text for text, _ in notes.object_notes(obj, bpy.context.scene))


def console_of(call):
    """The add-on's console lines while `call` runs."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        call()
    return [line for line in out.getvalue().splitlines() if line.startswith(CONSOLE)]


def render():
    scene = bpy.context.scene
    if scene.camera is None:
        scene.camera = bpy.data.objects.new("camera", bpy.data.cameras.new("camera"))
        scene.collection.objects.link(scene.camera)
    scene.render.engine = 'CYCLES'
    scene.cycles.samples, scene.cycles.use_denoising = 1, False
    scene.render.resolution_x = scene.render.resolution_y = 8
    bpy.ops.render.render()


# (label, the act that notes, a second act that must not note again)
ACTS = [
    ("save", lambda out: bpy.ops.wm.save_as_mainfile(filepath=os.path.join(out, "live.blend")),
     lambda out: bpy.ops.wm.save_mainfile()),
    ("render", lambda out: render(), lambda out: render()),
]


def unbaked_failures(out):
    failures = []
    for label, act, again in ACTS:
        bpy.ops.wm.read_homefile(use_empty=True)
        live, baked = keyed("live", 2), keyed("baked", 3)
        bpy.ops.affine.bake()  # the active object, "baked"
        before = said(live)
        lines = console_of(lambda: act(out)) + console_of(lambda: again(out))
        if "Unbaked" in before:
            failures.append(f"{label}: the panel notes unbaked objects before it: {before}")
        if len(lines) != 1 or "live" not in lines[0] or "baked," in lines[0]:
            failures.append(f"{label}: the console says {lines}")
        if "Unbaked" not in said(live) or "Unbaked" in said(baked):
            failures.append(f"{label}: the panel says {said(live)!r} for the live object, "
                            f"{said(baked)!r} for the baked one")
        print(f"  {label}: the console says {lines[0] if lines else None!r}")
    return failures


def linked_failures(out):
    """Linked from another file: noted, and left where its file has it."""
    bpy.ops.wm.read_homefile(use_empty=True)
    keyed("source", 4)
    bpy.context.scene.frame_set(0)
    library = os.path.join(out, "source.blend")
    bpy.ops.wm.save_as_mainfile(filepath=library)
    bpy.ops.wm.read_homefile(use_empty=True)
    with bpy.data.libraries.load(library, link=True) as (_, linked):
        linked.objects = ["source", "source_affine"]
    for obj in linked.objects:
        bpy.context.scene.collection.objects.link(obj)
    obj = bpy.data.objects["source"]
    rig = obj.affine.empty
    saved = rig.matrix_basis.copy()
    bpy.context.scene.frame_set(10)
    failures = []
    if "Unbaked" in said(obj):
        failures.append("linked: the panel repeats a note of another file's save")
    if "Linked" not in said(obj) or "bake it in its own file" not in said(obj):
        failures.append(f"linked: the panel says {said(obj)!r}")
    if rig.matrix_basis != saved:
        failures.append("linked: the rig of a linked object was posed")
    print(f"  linked: the panel says {said(obj)!r}")
    return failures


def main():
    out = checks.arguments()[0]
    checks.enable_addon()
    return unbaked_failures(out) + linked_failures(out)


checks.run(main)
