# The add-on zip installed as Preferences > Add-ons > Install installs it, then enabled: its
# operators are there and its extension loads from the zip's own native/ folder.
#
#   blender -b --factory-startup --python addon_zip.py -- ZIP

import os
import sys

import addon_utils
import bpy

sys.path.insert(0, os.path.dirname(__file__))
import addon_checks as checks  # noqa: E402


def main():
    zip_path = checks.arguments()[0]
    bpy.ops.preferences.addon_install(filepath=zip_path)
    checks.enable_addon()
    from affine_controllers import native
    failures = []
    folder = os.path.dirname(native.xf().__file__)
    installed = os.path.join(bpy.utils.user_resource('SCRIPTS', path="addons"),
                             checks.ADDON, "native", "python")
    if os.path.realpath(folder) != os.path.realpath(installed):
        failures.append(f"the extension was loaded from {folder}, not from {installed}")
    if not hasattr(bpy.ops.affine, "add_key") or addon_utils.check(checks.ADDON)[1] is False:
        failures.append("the add-on is not enabled")
    bpy.ops.mesh.primitive_cube_add()
    bpy.ops.affine.add_key()
    if len(bpy.context.active_object.affine.keys) != 1:
        failures.append("Add Key did not key the cube")
    print(f"  {os.path.basename(zip_path)} installed from {installed}")
    return failures


checks.run(main)
