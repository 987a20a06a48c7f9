"""File > Import and File > Export of affine transform scenes: scene JSON (.json) or a scene
file (.xfs), read and written by xfcontrollers as `xfhost` reads them."""

import math
import os

import bpy
from bpy.props import BoolProperty, StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper

from . import live, native, properties, rig, timing

EXTENSIONS = (".json", ".xfs")
_FILTER = "*.json;*.xfs"


def cube_mesh(name):
    """A unit cube centred on the origin, like the cube of the glTF export."""
    h = 0.5
    corners = [(x, y, z) for x in (-h, h) for y in (-h, h) for z in (-h, h)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(corners, [], faces)
    mesh.update()
    return mesh


def set_frame_rate(scene, ticks_per_frame, first_tick, last_tick):
    """fps / fps_base = 4800 / ticks_per_frame exactly, and the frame range over the keys."""
    g = math.gcd(timing.TICKS_PER_SECOND, ticks_per_frame)
    scene.render.fps = timing.TICKS_PER_SECOND // g
    scene.render.fps_base = ticks_per_frame / g
    if first_tick is not None:
        scene.frame_start = math.ceil(first_tick / ticks_per_frame)
        scene.frame_end = max(scene.frame_start, last_tick // ticks_per_frame)


def import_scene(context, path, frame_rate):
    """The objects made from the scene at `path`; ValueError or OSError, with nothing made,
    when it cannot be read. Objects whose names were taken come back in `renamed`."""
    xf = native.xf()
    scene_data = xf.Scene.load(path)
    nodes = list(scene_data.nodes)
    ticks = [t for node in nodes for t, _ in node.keys]
    if frame_rate:
        set_frame_rate(context.scene, scene_data.ticks_per_frame,
                       min(ticks, default=None), max(ticks, default=None))
        live.repair_rigs(context.scene)  # the keys already here stay on their frames
    made, renamed = [], []
    for node in nodes:
        obj = bpy.data.objects.new(node.name, cube_mesh(node.name))
        context.collection.objects.link(obj)
        if obj.name != node.name:
            renamed.append((node.name, obj.name))
        settings = obj.affine
        settings.controller = node.controller
        settings.before, settings.after = node.out_of_range
        for time, matrix in node.keys:
            key = settings.keys.add()
            key.time = time
            key.matrix = [float(x) for x in matrix.reshape(12)]
        rig.ensure(obj)
        properties.changed(settings)
        made.append(obj)
    return made, renamed


def scene_ticks_per_frame(scene):
    """The whole number of ticks per frame nearest the scene's frame rate, and whether it is
    exact."""
    exact = timing.ticks_per_frame(scene)
    nearest = max(1, round(exact))
    return nearest, abs(nearest - exact) <= 1e-9 * exact


def export_scene(context, path, objects):
    """Write `objects` (keyed) to `path`, by its extension; ValueError or OSError, with no
    file written, when that cannot be done."""
    extension = os.path.splitext(path)[1].lower()
    if extension not in EXTENSIONS:
        raise ValueError(f"{path}: expected a file name ending in .json or .xfs")
    # Both formats through the module's one writer, as xfhost writes them: atomically, with the
    # mode of any new file, a link's target written.
    controller_scene(context.scene, objects).save(path)


def controller_scene(scene, objects):
    """An xfcontrollers scene of `objects` (keyed), one node each, at the scene's rate."""
    out = native.xf().Scene()
    out.ticks_per_frame, _ = scene_ticks_per_frame(scene)
    for obj in objects:
        settings = obj.affine
        node = out.add_node(obj.name, settings.controller)
        for key in settings.keys:
            node.set_key(key.time, [list(key.matrix[3 * r:3 * r + 3]) for r in range(4)])
        node.out_of_range = (settings.before, settings.after)  # after the keys, as in Track
    return out


def exported_objects(operator, context):
    """The keyed objects of the scene (the selected ones with `use_selection`), or [] after
    an error report."""
    objects = [obj for obj in context.scene.objects if obj.affine.keys
               and (obj.select_get() or not operator.use_selection)]
    if not objects:
        operator.report({'ERROR'}, "Export: no object with affine keys"
                        + (" is selected" if operator.use_selection else " in the scene"))
    return objects


class IMPORT_SCENE_OT_affine(bpy.types.Operator, ImportHelper):
    """Import an affine transform scene: one cube per node, with its controller and keys"""
    bl_idname = "import_scene.affine"
    bl_label = "Import Affine Transform Scene"
    bl_options = {'REGISTER', 'UNDO'}

    filename_ext = ".json"
    filter_glob: StringProperty(default=_FILTER, options={'HIDDEN'})
    set_frame_rate: BoolProperty(
        name="Set Frame Rate", default=True,
        description="Set the scene's frame rate from the file's ticks per frame, and its "
                    "frame range over the keys")

    def execute(self, context):
        try:
            made, renamed = import_scene(context, self.filepath, self.set_frame_rate)
        except (OSError, ValueError) as error:
            self.report({'ERROR'}, f"Import: {error}")
            return {'CANCELLED'}
        for node, name in renamed:
            self.report({'WARNING'}, f'Import: node "{node}" is object "{name}": the name '
                        "was taken")
        context.scene.affine_live = True
        live.pose_scene(context.scene)
        self.report({'INFO'}, f"Imported {len(made)} node{'s' if len(made) != 1 else ''}")
        return {'FINISHED'}


class EXPORT_SCENE_OT_affine(bpy.types.Operator, ExportHelper):
    """Export the keyed objects as scene JSON (.json) or a scene file (.xfs) for xfhost"""
    bl_idname = "export_scene.affine"
    bl_label = "Export Affine Transform Scene"

    filename_ext = ".json"
    check_extension = None  # either extension, as typed
    filter_glob: StringProperty(default=_FILTER, options={'HIDDEN'})
    use_selection: BoolProperty(name="Selected Only", default=False,
                                description="Only the selected keyed objects")

    def execute(self, context):
        objects = exported_objects(self, context)
        if not objects:
            return {'CANCELLED'}
        tpf, exact = scene_ticks_per_frame(context.scene)
        try:
            export_scene(context, self.filepath, objects)
        except (OSError, ValueError) as error:
            self.report({'ERROR'}, f"Export: {error}")
            return {'CANCELLED'}
        if not exact:
            self.report({'WARNING'}, f"Export: the frame rate is not a whole number of ticks "
                        f"per frame; the file says {tpf}")
        return {'FINISHED'}


def file_menu_registration(import_operator, export_operator, text):
    """register and unregister for a pair of operators with entries in File > Import and
    File > Export."""
    def import_menu(self, _context):
        self.layout.operator(import_operator.bl_idname, text=text)

    def export_menu(self, _context):
        self.layout.operator(export_operator.bl_idname, text=text)

    register_classes, unregister_classes = bpy.utils.register_classes_factory(
        (import_operator, export_operator))

    def register():
        register_classes()
        bpy.types.TOPBAR_MT_file_import.append(import_menu)
        bpy.types.TOPBAR_MT_file_export.append(export_menu)

    def unregister():
        bpy.types.TOPBAR_MT_file_export.remove(export_menu)
        bpy.types.TOPBAR_MT_file_import.remove(import_menu)
        unregister_classes()

    return register, unregister


register, unregister = file_menu_registration(IMPORT_SCENE_OT_affine, EXPORT_SCENE_OT_affine,
                                              "Affine transform scene (.json, .xfs)")
