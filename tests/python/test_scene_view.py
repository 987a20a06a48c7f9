"""Scene.view writes the page of `xfhost view`."""

import warnings

import numpy as np
import pytest

from xfhost_tools import run_xfhost
import xfcontrollers


def keyed_scene():
    scene = xfcontrollers.Scene()
    box = scene.add_node("box", "Smooth Transform")
    box.set_key(0, np.eye(4, 3))
    box.set_key(1200, [[0, 1.5, 0], [-1.5, 0, 0], [0, 0, 0.5], [2, 0, 1]])
    box.set_key(2400, [[1, 0.4, 0], [0, 1, 0], [0, 0, 1], [0, 3, 0]])
    turn = scene.add_node("turn", "Linear Transform")
    turn.set_key(0, np.eye(4, 3))
    turn.set_key(2000, [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [1, 1, 1]])
    return scene


def view(scene, path, **options):
    """scene.view(path, **options), skipping the test where the module has no viewer."""
    try:
        scene.view(path, **options)
    except RuntimeError as e:
        if "the viewer is not built" in str(e):
            pytest.skip(str(e))
        raise


VIEWS = [
    ({}, []),
    ({"flat": True, "up": "y"}, ["--flat", "--up", "y"]),
    ({"nodes": ["turn"], "jobs": 2}, ["--node", "turn", "--jobs", "2"]),
]


@pytest.mark.parametrize("options, arguments", VIEWS, ids=[str(v[1]) for v in VIEWS])
def test_view_writes_the_page_xfhost_view_writes(tmp_path, options, arguments):
    scene = keyed_scene()
    (tmp_path / "a").mkdir()
    (tmp_path / "b").mkdir()
    scene.save(tmp_path / "a" / "motion.json")  # the page is named after the file
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the one-node form drops the shear
        view(scene, tmp_path / "b" / "motion.html", **options)
    run_xfhost("view", tmp_path / "a" / "motion.json", "-o", tmp_path / "a" / "motion.html",
               *arguments)
    assert (tmp_path / "b" / "motion.html").read_bytes() == \
        (tmp_path / "a" / "motion.html").read_bytes()


def test_view_warns_where_the_one_node_form_drops_a_shear(tmp_path):
    with pytest.warns(UserWarning, match=r'node "box": the one-node form drops a shear'):
        view(keyed_scene(), tmp_path / "flat.html", flat=True)


@pytest.mark.parametrize("path, options, error, message", [
    ("m.png", {}, ValueError, r"\.html"),
    ("m.html", {"nodes": ["nobody"]}, ValueError, 'no node named "nobody"'),
    ("m.html", {"up": "x"}, ValueError, "up: expected"),
    ("none/m.html", {}, OSError, "none"),
])
def test_view_refuses_what_xfhost_refuses_and_writes_nothing(tmp_path, path, options, error,
                                                             message):
    with pytest.raises(error, match=message):
        view(keyed_scene(), tmp_path / path, **options)
    assert list(tmp_path.iterdir()) == []


def test_a_scene_that_starts_before_zero_needs_shift_to_zero(tmp_path):
    scene = keyed_scene()
    scene.nodes["turn"].set_key(-160, np.eye(4, 3))
    with pytest.raises(ValueError, match="give shift_to_zero=True"):
        view(scene, tmp_path / "m.html")
    view(scene, tmp_path / "m.html", shift_to_zero=True)
    assert (tmp_path / "m.html").read_text().startswith("<!doctype html>")
