"""The rig kept whole under what Blender users do to it without thinking: a duplicate gets a
rig of its own, a re-parented object goes back under its rig with the new parent above the
rig, a parent given to the rig becomes the rig's parent, and a deleted rig is built again.
Run before each live pose that follows a change, and after Blender's depsgraph updates."""

import bpy
from mathutils import Matrix

from . import properties, rig

def _own_rig(obj, shared):
    """A copy of the rig `shared` for `obj`, a duplicate of the object that owns it: the same
    parent, transform and (baked) action, named after `obj`."""
    empty = shared.copy()
    empty.name = obj.name + rig.EMPTY_SUFFIX
    for collection in obj.users_collection:
        collection.objects.link(empty)
    rig.build_empty(obj, empty)


def _rebuilt(obj):
    empty = rig._new_empty(obj)
    rig.build_empty(obj, empty)


def repair(obj):
    """Make the rig of a keyed object whole again; what was done, or None."""
    settings = obj.affine
    empty = settings.empty
    if rig.read_only(obj):
        return None  # what its own file says
    if settings.flat:
        if obj.parent != settings.former_parent:
            rig.adopt_parent(obj, obj.parent, obj.matrix_parent_inverse)
        return None
    if empty is None:
        _rebuilt(obj)
        return f'"{obj.name}": its rig was deleted; built again'
    owner = empty.affine.owner
    if owner is None:  # a rig made before rigs knew their owner
        empty.affine.owner = owner = obj
    if owner != obj:
        _own_rig(obj, empty)
        properties.changed(settings)
        return f'"{obj.name}": a copy of "{owner.name}", now with a rig of its own'
    if obj.parent != empty:
        rig.adopt_parent(obj, obj.parent, obj.matrix_parent_inverse)
        rig.hang(empty, obj.parent, obj.matrix_parent_inverse.copy())
        rig.hang(obj, empty, Matrix.Identity(4))
        return f'"{obj.name}": its new parent now carries its rig'
    inverse = [x for row in empty.matrix_parent_inverse for x in row]
    if empty.parent != settings.former_parent or inverse != list(settings.rig_parent_inverse):
        rig.adopt_parent(obj, empty.parent, empty.matrix_parent_inverse)
    return None


def repair_all(objects):
    """Repair each of `objects` (keyed); the list of what was done."""
    if bpy.app.is_job_running('RENDER'):
        return []  # no new objects while a render reads them
    return [done for done in map(repair, objects) if done]
