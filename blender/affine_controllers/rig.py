"""The rig that lets Blender hold any affine matrix: a parent empty `<name>_affine` with
translation, rotation U and scale Σ, and the object under it with rotation Vᵀ (the two-node
form of the glTF export); or, flat, the object alone with location, rotation and scale."""

import math

import bpy
from mathutils import Matrix

from . import native

EMPTY_SUFFIX = "_affine"
# Beyond this share of (1 + the largest entry), the flat form is said to stray (as
# `xfhost export --flat` says it).
FLAT_TOLERANCE = 1e-4


def host_to_blender(m):
    """The controllers' 4 rows of 3 (p × M) as Blender's column-vector 4x4."""
    return Matrix([[m[0][r], m[1][r], m[2][r], m[3][r]] for r in range(3)] + [[0, 0, 0, 1]])


def blender_to_host(world):
    """Blender's 4x4 as the controllers' 12 numbers: rows 0-2 the axis images, then the
    translation."""
    return [world[r][c] for c in range(4) for r in range(3)]


def _flatten(matrix):
    return [matrix[r][c] for r in range(4) for c in range(4)]


def _unflatten(values):
    return Matrix([values[4 * r:4 * r + 4] for r in range(4)])


def _parent_inverse(parent):
    """Where the parent stands when the object is rigged: keys are relative to the parent
    moved since then, so that under a still parent they are world matrices."""
    return parent.matrix_world.inverted_safe() if parent else Matrix.Identity(4)


def read_only(obj):
    """Linked data, or a library override that is not editable: Blender keeps it as its file
    has it, so it cannot be posed here (an editable override can, a bake in that file plays)."""
    override = obj.override_library
    return obj.library is not None or (override is not None and override.is_system_override)


def top(obj):
    """The object of the rig that hangs from the rig's parent: the empty, or the object when
    flat."""
    return obj.affine.empty or obj


def parent_frame(obj, depsgraph):
    """The world matrix that the keys of `obj` are relative to now: the rig's parent, as
    evaluated, times the rig's parent inverse (the identity without a parent)."""
    head = top(obj)
    if head.parent is None:
        return Matrix.Identity(4)
    return head.parent.evaluated_get(depsgraph).matrix_world @ head.matrix_parent_inverse


def _new_empty(obj):
    empty = bpy.data.objects.new(obj.name + EMPTY_SUFFIX, None)
    empty.empty_display_type = 'ARROWS'
    empty.empty_display_size = 0.5
    for collection in obj.users_collection:
        collection.objects.link(empty)
    empty.rotation_mode = 'QUATERNION'
    return empty


def ensure(obj):
    """Rig `obj` (keeping its world matrix) if it is not yet."""
    settings = obj.affine
    if settings.rigged:
        return
    world = obj.matrix_world.copy()
    settings.former_parent = obj.parent
    settings.former_parent_inverse = _flatten(obj.matrix_parent_inverse)
    settings.former_basis = _flatten(obj.matrix_basis)
    settings.former_rotation_mode = obj.rotation_mode
    settings.rig_parent_inverse = _flatten(_parent_inverse(obj.parent))
    settings.rigged = True
    _build(obj, settings.flat)
    obj.matrix_world = world


def _build(obj, flat):
    settings = obj.affine
    obj.rotation_mode = 'QUATERNION'
    if flat:
        hang(obj, settings.former_parent, _unflatten(settings.rig_parent_inverse))
        return
    build_empty(obj, _new_empty(obj))


def hang(head, parent, parent_inverse):
    head.parent = parent
    head.matrix_parent_inverse = parent_inverse if parent else Matrix.Identity(4)


def build_empty(obj, empty):
    """Make `empty` the rig of `obj`, under the rig's parent."""
    settings = obj.affine
    hang(empty, settings.former_parent, _unflatten(settings.rig_parent_inverse))
    empty.affine.owner = obj
    obj.parent = empty
    obj.matrix_parent_inverse = Matrix.Identity(4)
    settings.empty = empty


def adopt_parent(obj, parent, parent_inverse):
    """The rig's parent is now `parent` (with that parent inverse), as the user chose."""
    settings = obj.affine
    inverse = _flatten(parent_inverse if parent else Matrix.Identity(4))
    settings.former_parent = parent
    settings.former_parent_inverse = settings.rig_parent_inverse = inverse


def _drop_empty(obj):
    settings = obj.affine
    empty = settings.empty
    settings.empty = None
    if empty is not None:
        for child in empty.children:
            if child != obj:
                world = child.matrix_world.copy()
                child.parent = settings.former_parent
                child.matrix_world = world
        bpy.data.objects.remove(empty)


def set_flat(obj, flat):
    """Switch a rigged object between the two forms, keeping its world matrix."""
    settings = obj.affine
    if not settings.rigged or (settings.empty is None) == flat:
        return
    world = obj.matrix_world.copy()
    _drop_empty(obj)
    _build(obj, flat)
    obj.matrix_world = world


def remove(obj):
    """Take the rig away: the former parent, parent inverse, transform and rotation mode."""
    settings = obj.affine
    if not settings.rigged:
        return
    _drop_empty(obj)
    obj.parent = settings.former_parent
    obj.matrix_parent_inverse = _unflatten(settings.former_parent_inverse)
    obj.rotation_mode = settings.former_rotation_mode or 'XYZ'
    obj.matrix_basis = _unflatten(settings.former_basis)
    settings.former_parent = None
    settings.rigged = False


def flat_stray(matrices):
    """(share, index) of the sample where the flat form strays most, or None within the
    tolerance."""
    _, _, _, residual = native.xf().split_flat(matrices)
    largest = abs(matrices).reshape(len(matrices), -1).max(axis=1)
    shares = residual / (1 + largest)
    worst = int(shares.argmax()) if len(shares) else 0
    if len(shares) and shares[worst] > FLAT_TOLERANCE and math.isfinite(shares[worst]):
        return float(residual[worst]), worst
    return None
