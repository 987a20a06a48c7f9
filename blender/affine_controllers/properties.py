"""What the .blend keeps: the controller settings and matrix keys on each object (Object.affine)
and the live switch on the scene (Scene.affine_live)."""

import uuid

import bpy
from bpy.props import (BoolProperty, CollectionProperty, EnumProperty, FloatProperty,
                       FloatVectorProperty, IntProperty, PointerProperty, StringProperty)

from . import playback, timing

CONTROLLERS = ("Linear Transform", "Smooth Transform")
# The scene JSON names of the out-of-range types, which xfcontrollers takes as they are.
OUT_OF_RANGE = ("constant", "cycle", "loop", "ping-pong", "linear", "identity", "relative-repeat")
IDENTITY_KEY = (1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)


def changed(settings):
    """Mark the settings as changed, so that the controller built from them is built again.
    A new random mark (not a count) keeps undo, which restores older marks, unambiguous."""
    settings.revision = uuid.uuid4().hex
    playback.invalidate()


def _key_changed(key, _context):
    changed(key.id_data.affine)


def _settings_changed(settings, _context):
    changed(settings)


def _rig_changed(_settings, _context):
    playback.invalidate()  # other objects to set, or none


def _flat_changed(settings, _context):
    from . import rig  # rig imports this module
    rig.set_flat(settings.id_data, settings.flat)
    changed(settings)


def _live_changed(scene, _context):
    from . import live
    live.pose_scene(scene)


def _scene_of(obj):
    scenes = obj.users_scene
    return scenes[0] if scenes else bpy.context.scene


def _get_frame(key):
    return timing.tick_to_frame(_scene_of(key.id_data), key.time)


def _set_frame(key, frame):
    key.time = timing.frame_to_tick(_scene_of(key.id_data), frame)


class AffineKey(bpy.types.PropertyGroup):
    time: IntProperty(name="Time", description="The key's time in ticks, 4800 a second",
                      update=_key_changed)
    frame: FloatProperty(name="Frame", description="The key's time in the scene's frames",
                         get=_get_frame, set=_set_frame)
    matrix: FloatVectorProperty(
        name="Matrix", size=12, default=IDENTITY_KEY, update=_key_changed,
        description="The key's world matrix in the controllers' row layout: rows 0-2 the "
                    "images of the x, y and z axes, then the translation")
    ident: IntProperty(options={'HIDDEN'},
                       description="Which key this is, as its keyframe in the editors names it")


def _items(names):
    return [(name, name.capitalize() if " " not in name else name, "") for name in names]


class AffineSettings(bpy.types.PropertyGroup):
    controller: EnumProperty(name="Controller", items=_items(CONTROLLERS),
                             default="Smooth Transform", update=_settings_changed,
                             description="How the motion runs from key to key")
    before: EnumProperty(name="Before", items=_items(OUT_OF_RANGE), default="constant",
                         update=_settings_changed,
                         description="What the controller does before the first key")
    after: EnumProperty(name="After", items=_items(OUT_OF_RANGE), default="constant",
                        update=_settings_changed,
                        description="What the controller does after the last key")
    keys: CollectionProperty(type=AffineKey, name="Keys")
    active_key: IntProperty(name="Active Key", default=0)
    flat: BoolProperty(name="Flat", default=False, update=_flat_changed,
                       description="Play the motion on the object alone (location, rotation, "
                                   "scale), without the parent empty; shears are lost")
    # The rig and what it replaced, so that removing the controller restores the object.
    revision: StringProperty(options={'HIDDEN'})
    rigged: BoolProperty(options={'HIDDEN'}, update=_rig_changed)
    baked: BoolProperty(name="Baked", options={'HIDDEN'}, update=_rig_changed)
    empty: PointerProperty(type=bpy.types.Object, options={'HIDDEN'}, update=_rig_changed)
    former_parent: PointerProperty(type=bpy.types.Object, options={'HIDDEN'})
    former_parent_inverse: FloatVectorProperty(size=16, options={'HIDDEN'})
    former_basis: FloatVectorProperty(size=16, options={'HIDDEN'})
    former_rotation_mode: StringProperty(options={'HIDDEN'})
    # The rig's parent is former_parent (or where the user parented the rig since), with
    # this parent inverse; on an empty, `owner` is the object it rigs.
    rig_parent_inverse: FloatVectorProperty(size=16, options={'HIDDEN'})
    owner: PointerProperty(type=bpy.types.Object, options={'HIDDEN'})
    # What the keyframes in Blender's editors were last made from (editor_keys.py).
    shown_revision: StringProperty(options={'HIDDEN'})
    shown_action: StringProperty(options={'HIDDEN'})
    shown_ticks_per_frame: FloatProperty(options={'HIDDEN'})

    def keyed(self):
        return self.rigged and len(self.keys) > 0


CLASSES = (AffineKey, AffineSettings)


def register():
    for cls in CLASSES:
        bpy.utils.register_class(cls)
    bpy.types.Object.affine = PointerProperty(type=AffineSettings)
    bpy.types.Scene.affine_live = BoolProperty(
        name="Live", default=True, update=_live_changed,
        description="Set every keyed object from its controller whenever the frame changes "
                    "(off: pause the live playback of this scene)")


def unregister():
    del bpy.types.Scene.affine_live
    del bpy.types.Object.affine
    for cls in reversed(CLASSES):
        bpy.utils.unregister_class(cls)
