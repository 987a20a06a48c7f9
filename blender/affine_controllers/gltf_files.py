"""File > Export and File > Import of glTF through the project's exact export: each keyed
object as two glTF nodes (`<name>`: translation, rotation U, scale Σ; `<name>_shape`: the
rotation Vᵀ and a cube), sampled at every frame of the scene's range and at every key, with
the scene's frame rate in the extras of the glTF scene. The import is Blender's own glTF
importer, run after the scene's frame rate is set from those extras (so that every sample
lands on its frame) and followed by the frame range over the file's samples."""

import json
import math
import struct

import bpy
import numpy
from bpy.props import BoolProperty, EnumProperty, StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper

from . import live, scene_files, timing

_FILTER = "*.glb;*.gltf"
_GLB_MAGIC, _JSON_CHUNK = b"glTF", 0x4E4F534A


def export_gltf(context, path, objects, sample_range, shift_to_zero):
    """Write `objects` (keyed) to `path` (.glb or .gltf); ValueError, OSError or
    RuntimeError, with no file written, when that cannot be done."""
    scene = context.scene
    out = scene_files.controller_scene(scene, objects)
    if sample_range == 'SCENE':
        out.export_gltf(path, range=(scene.frame_start, scene.frame_end), frames=True,
                        shift_to_zero=shift_to_zero, up="z")
    else:
        out.export_gltf(path, shift_to_zero=shift_to_zero, up="z")


def under_a_parent(objects):
    """The objects whose keys are relative to a parent above the rig."""
    return [obj for obj in objects if (obj.affine.empty or obj).parent is not None]


def gltf_document(path):
    """The JSON of a .gltf file, or of a .glb file's first chunk; ValueError if neither."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        if data[:4] == _GLB_MAGIC:
            length, kind = struct.unpack_from("<II", data, 12)
            if kind != _JSON_CHUNK:
                raise ValueError("the first chunk of the .glb file is not its JSON")
            data = data[20:20 + length]
        document = json.loads(data)
    except (ValueError, struct.error) as error:
        raise ValueError(f"{path}: not a glTF file ({error})") from None
    if not isinstance(document, dict):
        raise ValueError(f"{path}: not a glTF file (its JSON is not an object)")
    return document


def file_rate(document, path):
    """The ticks per frame in the extras of the file's scene; ValueError without them."""
    index, scenes = document.get("scene", 0), document.get("scenes") or []
    scene = scenes[index] if isinstance(index, int) and 0 <= index < len(scenes) else {}
    extras = scene.get("extras") if isinstance(scene, dict) else None
    tpf = extras.get("ticks_per_frame") if isinstance(extras, dict) else None
    if type(tpf) is not int or not 0 < tpf <= timing.TICKS_PER_SECOND:
        raise ValueError(f"{path}: its scene has no ticks_per_frame in its extras (found "
                         f"{tpf!r}), so this export did not write it; File > Import > "
                         "glTF 2.0 reads it at the scene's frame rate")
    return tpf


def sample_ticks(document):
    """The first and last sample time of the file's animations, in ticks (None, None without
    any): the min and max that glTF requires of every sampler's input."""
    accessors = document.get("accessors", [])
    times = []
    for animation in document.get("animations", []):
        for sampler in animation.get("samplers", []):
            index = sampler.get("input")
            if isinstance(index, int) and 0 <= index < len(accessors):
                times += accessors[index].get("min", []) + accessors[index].get("max", [])
    if not times:
        return None, None
    return (round(min(times) * timing.TICKS_PER_SECOND),
            round(max(times) * timing.TICKS_PER_SECOND))


def import_gltf(context, path):
    """Import `path` with Blender's glTF importer at the file's frame rate, and set the frame
    range over its samples; ValueError or OSError, with nothing changed, when the file is not
    one of this export."""
    document = gltf_document(path)
    tpf = file_rate(document, path)
    first, last = sample_ticks(document)
    if "bool" not in vars(numpy):
        numpy.bool = bool  # Blender 3.4's importer still asks for it; NumPy 1.24 removed it
    scene = context.scene
    scene_files.set_frame_rate(scene, tpf, None, None)
    live.repair_rigs(scene)  # the affine keys already here stay on their frames
    result = bpy.ops.import_scene.gltf(filepath=path)
    if 'FINISHED' not in result:
        raise ValueError(f"{path}: Blender's glTF importer did not import it")
    if first is not None:
        scene.frame_start = math.ceil(first / tpf)
        scene.frame_end = max(scene.frame_start, last // tpf)
    return tpf


class EXPORT_SCENE_OT_affine_gltf(bpy.types.Operator, ExportHelper):
    """Export the keyed objects to glTF through the exact export: two nodes an object, any
    affine matrix reproduced at every sample, the scene's frame rate in the file"""
    bl_idname = "export_scene.affine_gltf"
    bl_label = "Export Affine glTF"

    filename_ext = ".glb"
    check_extension = None  # either extension, as typed
    filter_glob: StringProperty(default=_FILTER, options={'HIDDEN'})
    use_selection: BoolProperty(name="Selected Only", default=False,
                                description="Only the selected keyed objects")
    sample_range: EnumProperty(
        name="Range", default='SCENE',
        items=[('SCENE', "Scene Frames", "Every frame of the scene's frame range, and every "
                "key within it"),
               ('KEYS', "Keys", "Every frame from the first key to the last, and every key")])
    shift_to_zero: BoolProperty(
        name="Shift to Zero", default=False,
        description="Start the file's animation at time 0 when the range starts before "
                    "frame 0 (glTF times cannot be negative)")

    def execute(self, context):
        objects = scene_files.exported_objects(self, context)
        if not objects:
            return {'CANCELLED'}
        try:
            export_gltf(context, self.filepath, objects, self.sample_range, self.shift_to_zero)
        except (OSError, ValueError, RuntimeError) as error:
            self.report({'ERROR'}, f"Export: {error}")
            return {'CANCELLED'}
        tpf, exact = scene_files.scene_ticks_per_frame(context.scene)
        if not exact:
            self.report({'WARNING'}, f"Export: the frame rate is not a whole number of ticks "
                        f"per frame; the file says {tpf}")
        parented = under_a_parent(objects)
        if parented:
            self.report({'WARNING'}, "Export: the keys of " + ", ".join(
                f'"{obj.name}"' for obj in parented[:3]) + (" and more" if len(parented) > 3
                else "") + " are relative to a parent, which the file leaves out")
        return {'FINISHED'}


class IMPORT_SCENE_OT_affine_gltf(bpy.types.Operator, ImportHelper):
    """Import a glTF file of the exact export with Blender's glTF importer, at the file's
    frame rate and over its frame range"""
    bl_idname = "import_scene.affine_gltf"
    bl_label = "Import Affine glTF"
    bl_options = {'REGISTER', 'UNDO'}

    filename_ext = ".glb"
    filter_glob: StringProperty(default=_FILTER, options={'HIDDEN'})

    def execute(self, context):
        try:
            tpf = import_gltf(context, self.filepath)
        except (OSError, ValueError, RuntimeError) as error:
            self.report({'ERROR'}, f"Import: {error}")
            return {'CANCELLED'}
        self.report({'INFO'}, f"Imported at {timing.TICKS_PER_SECOND / tpf:g} fps, frames "
                    f"{context.scene.frame_start} to {context.scene.frame_end}")
        return {'FINISHED'}


register, unregister = scene_files.file_menu_registration(
    IMPORT_SCENE_OT_affine_gltf, EXPORT_SCENE_OT_affine_gltf, "Affine transform glTF (.glb, .gltf)")
