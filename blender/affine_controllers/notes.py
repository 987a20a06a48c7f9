"""What the panel and the console say about a keyed object beside its settings: an action of
its own that overrides the controller, linked data that cannot be posed here, no finite pose,
and, once a file with live objects was saved or rendered, that a Blender without the add-on
shows them frozen."""

import bpy
from bpy.app.handlers import persistent

from . import bake, live, playback, rig

UNBAKED_HINT = ("plays live through the add-on: a Blender without it shows one frozen pose; "
                "Bake to play anywhere")
_noted_scenes = set()  # scenes whose unbaked live objects were noted at a save or render


def object_notes(obj, scene):
    """[(text, icon)] for the panel about `obj` (keyed) in `scene`."""
    notes = []
    problem = bake.foreign_action(obj)
    if problem:
        notes.append((f"{problem}, and that action overrides the controller: delete those "
                      "keyframes (Bake refuses while they are there)", 'ERROR'))
    if rig.read_only(obj) and not obj.affine.baked:
        notes.append((f"Linked, so it cannot be posed here: {live.LINKED_HINT}", 'LIBRARY_DATA_DIRECT'))
    if obj.name in playback.player(scene).not_finite:
        notes.append(("No finite pose at this frame: left where it was", 'ERROR'))
    if scene.as_pointer() in _noted_scenes and not obj.affine.baked:
        notes.append((f"Unbaked: {UNBAKED_HINT}", 'INFO'))
    return notes


def _unbaked(scene):
    return [obj for obj in live.keyed_objects(scene) if not obj.affine.baked]


@persistent
def on_save_or_render(*_args):
    """Once per scene: name the unbaked live objects that a Blender without the add-on
    would show frozen."""
    for scene in bpy.data.scenes:
        objects = _unbaked(scene)
        if objects and scene.as_pointer() not in _noted_scenes:
            _noted_scenes.add(scene.as_pointer())
            names = ", ".join(obj.name for obj in objects[:5]) + (
                f" and {len(objects) - 5} more" if len(objects) > 5 else "")
            print(f'Affine Transform Controllers: in scene "{scene.name}", {names} '
                  f"{UNBAKED_HINT}")


@persistent
def on_load(_path):
    _noted_scenes.clear()  # a new file's scenes may sit where the old ones were


_HANDLERS = ((bpy.app.handlers.save_pre, on_save_or_render),
             (bpy.app.handlers.render_pre, on_save_or_render),
             (bpy.app.handlers.load_post, on_load))


def register():
    for handlers, handler in _HANDLERS:
        if handler not in handlers:
            handlers.append(handler)


def unregister():
    for handlers, handler in _HANDLERS:
        if handler in handlers:
            handlers.remove(handler)
