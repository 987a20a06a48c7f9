"""The stub file names what the module has, no more and no less."""

import ast
import tomllib

import pytest

from xfhost_tools import BUILD_DIR, SOURCE_DIR, run_xfhost
import xfcontrollers

STUB = ast.parse((BUILD_DIR / "python" / "xfcontrollers.pyi").read_text())
STUB_CLASSES = {node.name: node for node in STUB.body if isinstance(node, ast.ClassDef)}


def public(names):
    return {name for name in names if not name.startswith("_")}


def defined(body):
    names = set()
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
    return names


def test_the_stub_has_the_module_functions_and_classes():
    assert public(defined(STUB.body)) == public(dir(xfcontrollers))


@pytest.mark.parametrize("name", sorted(STUB_CLASSES))
def test_the_stub_has_the_members_of_each_class(name):
    cls = getattr(xfcontrollers, name)
    stub_members = defined(STUB_CLASSES[name].body)
    assert public(stub_members) == public(vars(cls))
    for member in stub_members - public(stub_members):
        assert member in vars(cls), member


def project_version():
    """The version CMake's project() gives the build, the one source of every other."""
    for line in (BUILD_DIR / "CMakeCache.txt").read_text().splitlines():
        if line.startswith("CMAKE_PROJECT_VERSION:"):
            return line.split("=", 1)[1]
    raise AssertionError("no project version in the build's CMakeCache.txt")


def addon_bl_info():
    """The add-on's bl_info as Blender reads it: the literal, without running the add-on."""
    tree = ast.parse((SOURCE_DIR / "blender" / "affine_controllers" / "__init__.py").read_text())
    for node in tree.body:
        if isinstance(node, ast.Assign) and [t.id for t in node.targets] == ["bl_info"]:
            return ast.literal_eval(node.value)
    raise AssertionError("the add-on has no bl_info")


def test_the_version_is_the_projects_everywhere():
    version = project_version()
    assert xfcontrollers.__version__ == version
    assert run_xfhost("--version").stdout == f"xfhost {version}\n"
    assert addon_bl_info()["version"] == tuple(int(part) for part in version.split("."))
    manifest = tomllib.loads(
        (SOURCE_DIR / "blender" / "affine_controllers" / "blender_manifest.toml").read_text())
    # The extensions platform wants three numbers: 0.1 is 0.1.0.
    assert manifest["version"].split(".") == (version.split(".") + ["0", "0"])[:3]
