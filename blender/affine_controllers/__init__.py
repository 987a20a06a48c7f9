"""Affine transform controllers for Blender: matrix keys on objects, played through the
"Linear Transform" and "Smooth Transform" controllers of the xfcontrollers extension, live or
baked, exact with shear; scene JSON and scene files in and out."""

bl_info = {
    "name": "Affine Transform Controllers",
    "author": "Affine Transform Controllers developers",
    "version": (0, 1),  # CMake's project() version; tests/python/test_stub.py checks it
    "blender": (3, 4, 0),
    "location": "View3D > Sidebar > Affine; File > Import/Export > Affine transform scene, "
                "Affine transform glTF",
    "description": "Matrix keys through the Linear and Smooth Transform controllers, "
                   "exact with shear and mirrors",
    "category": "Animation",
}

from . import native  # noqa: E402  (first: fails early and clearly without the extension)
from . import bake, live, operators, panel, playback, properties, retiming  # noqa: E402
from . import gltf_files, motion_panel, notes, scene_files  # noqa: E402

_MODULES = (properties, playback, retiming, operators, bake, panel, motion_panel, scene_files,
            gltf_files, live, notes)


def register():
    native.load()
    for module in _MODULES:
        module.register()


def unregister():
    for module in reversed(_MODULES):
        module.unregister()
