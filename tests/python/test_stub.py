"""The stub file names what the module has, no more and no less."""

import ast

import pytest

from xfhost_tools import BUILD_DIR, run_xfhost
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


def test_the_version_is_the_projects_as_xfhost_prints_it():
    assert xfcontrollers.__version__
    assert run_xfhost("--version").stdout == f"xfhost {xfcontrollers.__version__}\n"
