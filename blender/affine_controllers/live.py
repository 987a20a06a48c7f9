"""Live playback: whenever the frame changes, every keyed object's rig is set from its
controller at the scene's frame and subframe (playback.py, one call for them all). The
handlers are persistent (they stay when another .blend is opened), and a file opened with
live on is posed at once."""

import bpy
from bpy.app.handlers import persistent

from . import controllers, playback, timing


def keyed_objects(scene):
    return [obj for obj in scene.objects if obj.affine.keyed()]


def pose_scene(scene):
    """Set every keyed, unbaked object of `scene` at the current frame, when live is on."""
    if not scene.affine_live:
        return
    try:
        tick = timing.current_tick(scene)
    except ValueError:
        return  # a frame beyond the ticks has no value; leave the objects where they are
    player = playback.player(scene)
    for _attempt in range(2):  # again after an object went away since the last look
        if player.stale():
            player.rebuild([obj for obj in keyed_objects(scene) if not obj.affine.baked])
        if player.pose(tick):
            return


@persistent
def on_frame_change(scene, _depsgraph=None):
    pose_scene(scene)


@persistent
def on_load(_path):
    controllers.forget_all()
    playback.forget_all()
    for scene in bpy.data.scenes:
        pose_scene(scene)


# Before the frame's evaluation, so that what is drawn and read afterwards is the new pose.
_HANDLERS = ((bpy.app.handlers.frame_change_pre, on_frame_change),
             (bpy.app.handlers.load_post, on_load),
             (bpy.app.handlers.depsgraph_update_post, playback.invalidate),
             (bpy.app.handlers.undo_post, playback.invalidate),
             (bpy.app.handlers.redo_post, playback.invalidate))


def register():
    for handlers, handler in _HANDLERS:
        if handler not in handlers:
            handlers.append(handler)


def unregister():
    for handlers, handler in _HANDLERS:
        if handler in handlers:
            handlers.remove(handler)
    controllers.forget_all()
    playback.forget_all()
