"""The xfcontrollers extension: the copy installed beside the add-on (native/), else the one
that Python finds (cmake --install puts it among Python's packages)."""

import ctypes
import importlib
import os
import sys

NATIVE_DIR = os.path.join(os.path.dirname(__file__), "native")
_module = None


def _preload_libraries(lib_dir):
    # The extension needs the host library; once loaded by path, the dynamic loader finds it
    # by its soname, whatever run path the extension was built with.
    for name in sorted(os.listdir(lib_dir)):
        if name.startswith("lib") and ".so" in name:
            ctypes.CDLL(os.path.join(lib_dir, name), mode=ctypes.RTLD_GLOBAL)


def load():
    """The xfcontrollers module; ImportError saying how to install it when it is missing."""
    global _module
    if _module is not None:
        return _module
    python_dir = os.path.join(NATIVE_DIR, "python")
    if os.path.isdir(python_dir):
        _preload_libraries(os.path.join(NATIVE_DIR, "lib"))
        sys.path.insert(0, python_dir)
    try:
        _module = importlib.import_module("xfcontrollers")
    except ImportError as error:
        raise ImportError(
            "Affine Transform Controllers: the xfcontrollers extension cannot be loaded "
            f"({error}); install the add-on with `blender -b --python "
            "blender/install_addon.py -- build/release` or `cmake --install`") from error
    finally:
        if python_dir in sys.path:
            sys.path.remove(python_dir)
    return _module


def xf():
    return load()
