"""The live pose of every keyed object of a scene in one xfcontrollers call a frame: the
controllers evaluated and split in C++ (LiveBatch keeps each object's split state), the rigs
set with foreach_set over bpy.data.objects, and only the objects that moved tagged for
Blender's update.

Which objects play, and where they sit in bpy.data.objects, is worked out again only when
something may have changed it: any settings change, Blender's own depsgraph update (objects
added, removed, renamed or re-parented), undo and file loads, a different number of objects,
or a target whose serial (Object.affine_serial) is no longer where it was."""

import bpy
import numpy as np
from bpy.app.handlers import persistent

from . import controllers, native

SERIAL = "affine_serial"  # an Object property: which object a row of bpy.data.objects is
_generation = 0  # bumped whenever the set of posed objects may have changed
_players = {}  # scene pointer -> ScenePlayer


@persistent
def invalidate(*_args):
    """Say that the posed objects (or their rigs, keys or settings) may have changed."""
    global _generation
    _generation += 1


def forget_all():
    _players.clear()
    invalidate()


def _serials(objects):
    values = np.empty(len(objects), dtype=np.int32)
    objects.foreach_get(SERIAL, values)
    return values


def _give_serials(targets):
    """Each target a serial of its own (a duplicate starts with its original's)."""
    used = set()
    top = int(_serials(bpy.data.objects).max(initial=0))
    for obj in targets:
        serial = getattr(obj, SERIAL)
        if (serial == 0 or serial in used) and obj.library is None:  # linked: read-only
            top += 1
            serial = top
            setattr(obj, SERIAL, serial)
        used.add(serial)


class ScenePlayer:
    """The posed objects of one scene, their rows in bpy.data.objects and their LiveBatch."""

    def __init__(self):
        self.batch = native.xf().LiveBatch()
        self.generation = None
        self.count = -1
        self.objects = []  # posed objects, in the batch's order
        self.not_finite = set()  # names of objects whose controller gives no finite pose

    def stale(self):
        objects = bpy.data.objects
        if self.generation != _generation or len(objects) != self.count:
            return True
        if not self.objects:
            return False
        return not np.array_equal(_serials(objects)[self.rows], self.serials)

    def rebuild(self, objects):
        """Pose `objects` (keyed, unbaked, rigged) from now on."""
        self.objects = list(objects)
        tracks = [controllers.track(obj) for obj in self.objects]
        empties = [None if obj.affine.flat else obj.affine.empty for obj in self.objects]
        self.batch.assign([obj.as_pointer() for obj in self.objects],
                          [track.node for track in tracks], [e is None for e in empties])
        outer = [e or obj for obj, e in zip(self.objects, empties)]
        self.inner_entries = np.array([i for i, e in enumerate(empties) if e is not None],
                                      dtype=np.intp)
        inner = [self.objects[i] for i in self.inner_entries]
        _give_serials(outer + inner)
        row = {obj.as_pointer(): i for i, obj in enumerate(bpy.data.objects)}
        self.outer_rows = np.array([row[o.as_pointer()] for o in outer], dtype=np.intp)
        self.inner_rows = np.array([row[o.as_pointer()] for o in inner], dtype=np.intp)
        self.rows = np.concatenate([self.outer_rows, self.inner_rows])
        self.targets = outer + inner  # in the order of self.rows
        self.serials = _serials(bpy.data.objects)[self.rows]
        self.count = len(bpy.data.objects)
        self.generation = _generation

    def pose(self, tick):
        """Set every posed object's rig to its controller at `tick`; False when an object
        went away meanwhile (nothing is set then)."""
        translation, outer, scale, inner, finite = self.batch.pose(tick)
        objects = bpy.data.objects
        n = len(objects)
        loc, quat, size = (np.empty(n * w, dtype=np.float32) for w in (3, 4, 3))
        objects.foreach_get("location", loc)
        objects.foreach_get("rotation_quaternion", quat)
        objects.foreach_get("scale", size)
        loc, quat, size = loc.reshape(n, 3), quat.reshape(n, 4), size.reshape(n, 3)
        before = np.hstack([loc[self.rows], quat[self.rows], size[self.rows]])
        rows = self.outer_rows[finite]
        loc[rows], quat[rows], size[rows] = translation[finite], outer[finite], scale[finite]
        shown = finite[self.inner_entries]
        rows = self.inner_rows[shown]
        loc[rows], quat[rows], size[rows] = 0, inner[self.inner_entries[shown]], 1
        objects.foreach_set("location", loc.reshape(-1))
        objects.foreach_set("rotation_quaternion", quat.reshape(-1))
        objects.foreach_set("scale", size.reshape(-1))
        after = np.hstack([loc[self.rows], quat[self.rows], size[self.rows]])
        # foreach_set changes the data without telling Blender: tag what moved.
        try:
            for i in np.flatnonzero((before != after).any(axis=1)):
                self.targets[i].update_tag(refresh={'OBJECT'})
            self._note_not_finite(finite)
        except ReferenceError:
            invalidate()
            return False
        return True

    def _note_not_finite(self, finite):
        names = {self.objects[i].name for i in np.flatnonzero(~finite)}
        if names - self.not_finite:
            print("Affine Transform Controllers: no finite pose at this frame for "
                  + ", ".join(sorted(names)) + "; left where they were")
        self.not_finite = names


def player(scene):
    found = _players.get(scene.as_pointer())
    if found is None:
        found = _players[scene.as_pointer()] = ScenePlayer()
    return found


def register():
    bpy.types.Object.affine_serial = bpy.props.IntProperty(
        options={'HIDDEN'}, description="Which object this is, for the live playback")


def unregister():
    del bpy.types.Object.affine_serial
    _players.clear()
