"""Each keyed object's controller, built in xfcontrollers from the object's settings and kept
until they change. The add-on interpolates nothing itself: every matrix comes from here."""

import numpy as np

from . import native

_tracks = {}  # object pointer -> Track


class Track:
    """One object's controller: a one-node xfcontrollers scene."""

    def __init__(self, settings):
        self.revision = (settings.revision, len(settings.keys))
        xf = native.xf()
        self.scene = xf.Scene()
        self.node = self.scene.add_node("node", settings.controller)
        for key in settings.keys:
            self.node.set_key(key.time, key_matrix(key))
        # After the keys: keying runs through the out-of-range types, which would move a key
        # set beyond the keys before it.
        self.node.out_of_range = (settings.before, settings.after)

    def evaluate(self, ticks):
        """(4, 3) float32 for one tick, (T, 4, 3) for a sequence: the controller's matrices."""
        return self.node.evaluate(ticks)


def key_matrix(key):
    return np.array(key.matrix, dtype=np.float32).reshape(4, 3)


def track(obj):
    """The controller of `obj`, built again when its settings have changed."""
    settings = obj.affine
    pointer = obj.as_pointer()
    found = _tracks.get(pointer)
    if found is None or found.revision != (settings.revision, len(settings.keys)):
        found = _tracks[pointer] = Track(settings)
    return found


def forget(obj):
    _tracks.pop(obj.as_pointer(), None)


def forget_all():
    _tracks.clear()
