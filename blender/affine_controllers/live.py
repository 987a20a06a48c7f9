"""Live playback: whenever the frame changes, every keyed object's rig is set from its
controller at the scene's frame and subframe (playback.py, one call for them all). The
handlers are persistent (they stay when another .blend is opened), and a file opened with
live on is posed at once."""

import bpy
from bpy.app.handlers import persistent

from . import controllers, editor_keys, playback, retiming, rig, rig_repair, timing


def keyed_objects(scene, want=lambda obj: obj.affine.keyed()):
    """The keyed objects of `scene` (or those that pass `want`), with those reached through
    collection instances."""
    found, seen = {}, set()

    def visit(objects):
        for obj in objects:
            if want(obj):
                found.setdefault(obj.as_pointer(), obj)
            collection = obj.instance_collection if obj.instance_type == 'COLLECTION' else None
            if collection is not None and collection.as_pointer() not in seen:
                seen.add(collection.as_pointer())
                visit(collection.all_objects)
    visit(scene.objects)
    return list(found.values())


def linked_unbaked(objects):
    return [obj for obj in objects if rig.read_only(obj) and not obj.affine.baked]


LINKED_HINT = "bake it in its own file, or make a library override"


def repair_rigs(scene):
    """Make the rigs of the scene's keyed objects whole again (rig_repair), their keys
    follow a new frame rate (retiming) and the keyframes in the editors (editor_keys),
    saying so."""
    objects = [obj for obj in keyed_objects(scene) if not rig.read_only(obj)]
    done = rig_repair.repair_all(objects)
    retimed = retiming.retime(scene, objects)
    done += [retimed] if retimed else []
    edited = sync_editor_keys(scene)
    for note in done + [note for note in edited if isinstance(note, editor_keys.Refusal)]:
        print(f"Affine Transform Controllers: {note}")
    return done + edited  # an editor's change is seen there, not printed


_syncing = False  # the editors' keyframes being brought in step: not a change to follow


def sync_editor_keys(scene):
    """Keys and their keyframes in step for every rigged object (one whose last key went
    has keyframes to take away); what an editor changed."""
    global _syncing
    if _syncing or bpy.app.is_job_running('RENDER'):
        return []
    _syncing = True
    try:
        rigged = keyed_objects(scene, lambda obj: obj.affine.rigged)
        notes = [editor_keys.sync(obj, scene) for obj in rigged if not rig.read_only(obj)]
    finally:
        _syncing = False
    return [note for note in notes if note]


def pose_scene(scene):
    """Set every keyed, unbaked object of `scene` at the current frame, when live is on."""
    if not scene.affine_live:
        return
    try:
        tick = timing.current_tick(scene)
    except ValueError:
        return  # a frame beyond the ticks has no value; leave the objects where they are
    if retiming.rate_changed(scene):
        repair_rigs(scene)  # keys onto their frames at the new rate first
    player = playback.player(scene)
    for _attempt in range(2):  # again after an object went away since the last look
        if player.stale():
            repair_rigs(scene)
            player.rebuild([obj for obj in keyed_objects(scene)
                            if not obj.affine.baked and not rig.read_only(obj)])
        if player.pose(tick):
            return


@persistent
def on_frame_change(scene, _depsgraph=None):
    pose_scene(scene)


@persistent
def on_depsgraph_update(scene, _depsgraph=None):
    """After any change: what plays is worked out again, and a rig that the change broke
    (a duplicate, a re-parent, a deleted empty) is mended and posed at once."""
    playback.invalidate()
    if repair_rigs(scene):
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
             (bpy.app.handlers.depsgraph_update_post, on_depsgraph_update),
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
