"""Keys on their frames when the scene's frame rate changes, as Blender's keyframes stay:
each scene remembers the ticks per frame its keys were last placed at, and on a change moves
every key of its objects to the same frame at the new rate (Scene.affine_keys_follow
'FRAMES', the default), or leaves them at their times in seconds ('SECONDS')."""

import bpy
from bpy.props import EnumProperty, FloatProperty

from . import properties, timing


def rate_changed(scene):
    """Whether the frame rate differs from the one the keys were placed at (within the
    float32 that the scene keeps it in)."""
    now = timing.ticks_per_frame(scene)
    return abs(scene.affine_ticks_per_frame - now) > 1e-6 * now


def retime(scene, objects):
    """Bring the keys of `objects` to the scene's frame rate; a note of what was done, or
    None."""
    if not rate_changed(scene):
        return None
    now = timing.ticks_per_frame(scene)
    seen = scene.affine_ticks_per_frame
    scene.affine_ticks_per_frame = now  # first look: the keys are where they belong
    if seen == 0 or scene.affine_keys_follow != 'FRAMES':
        return None
    moved = 0
    for obj in objects:
        settings = obj.affine
        times = [round(key.time * now / seen) for key in settings.keys]
        if len(set(times)) < len(times):
            return (f'"{obj.name}": at {4800 / now:g} fps two keys would fall on one tick; '
                    "the keys stay at their times in seconds")
        for key, time in zip(settings.keys, times):
            key.time = time
        properties.changed(settings)
        moved += 1
    return None if moved == 0 else (f"the frame rate is now {4800 / now:g} fps: the keys of {moved} object"
            f"{'s' if moved != 1 else ''} stay on their frames")


def register():
    bpy.types.Scene.affine_ticks_per_frame = FloatProperty(
        options={'HIDDEN'}, description="The ticks per frame the affine keys were placed at")
    bpy.types.Scene.affine_keys_follow = EnumProperty(
        name="Keys Follow", default='FRAMES',
        items=[('FRAMES', "Frames", "When the frame rate changes, keys stay on their frames, "
                "as Blender's keyframes do"),
               ('SECONDS', "Seconds", "When the frame rate changes, keys stay at their times "
                "in seconds (and move to other frames)")],
        description="What affine keys keep when the scene's frame rate changes")


def unregister():
    del bpy.types.Scene.affine_keys_follow
    del bpy.types.Scene.affine_ticks_per_frame
