# Installs the add-on into this Blender's user add-on folder, with the xfcontrollers extension
# and the controller module of a build beside it (in affine_controllers/native/), enables it
# and saves the preferences:
#
#   blender -b --python blender/install_addon.py -- [BUILD_DIR]
#
# BUILD_DIR defaults to build/release of this source tree. --no-enable only copies.

import glob
import os
import shutil
import sys

import addon_utils
import bpy

HERE = os.path.dirname(os.path.abspath(__file__))
ADDON = "affine_controllers"


def fail(message):
    print(f"install_addon.py: {message}", file=sys.stderr)
    sys.exit(1)


def native_files(build):
    """(files, folder inside native/) for the extension and the libraries it needs."""
    extension = glob.glob(os.path.join(build, "python", "xfcontrollers*.so"))
    module = os.path.join(build, "lib", "transform_controllers.so")
    host = os.path.join(build, "lib", "libxfhostcore.so")
    missing = [p for p in (module, host) if not os.path.exists(p)] + ([] if extension else [
        os.path.join(build, "python", "xfcontrollers*.so")])
    if missing:
        fail(f"{', '.join(missing)}: not found; build first (cmake --preset release && "
             "cmake --build build/release)")
    return [(extension + glob.glob(os.path.join(build, "python", "xfcontrollers.pyi")), "python"),
            ([module, host], "lib")]


def main(args):
    enable = "--no-enable" not in args
    args = [a for a in args if a != "--no-enable"]
    build = os.path.abspath(args[0] if args else os.path.join(HERE, "..", "build", "release"))
    files = native_files(build)
    addons = bpy.utils.user_resource('SCRIPTS', path="addons", create=True)
    target = os.path.join(addons, ADDON)
    if enable and addon_utils.check(ADDON)[1]:
        addon_utils.disable(ADDON)
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(os.path.join(HERE, ADDON), target,
                    ignore=shutil.ignore_patterns("__pycache__", "native"))
    for paths, folder in files:
        os.makedirs(os.path.join(target, "native", folder), exist_ok=True)
        for path in paths:
            shutil.copy2(path, os.path.join(target, "native", folder))
    print(f"Installed the add-on {ADDON} in {target}, with the extension from {build}")
    if enable:
        bpy.utils.refresh_script_paths()  # the folder may be new
        if addon_utils.enable(ADDON, default_set=True, handle_error=None) is None:
            fail(f"{ADDON} is installed but could not be enabled")
        bpy.ops.wm.save_userpref()
        print("Enabled it in the preferences")


if __name__ == "__main__":
    main(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])
