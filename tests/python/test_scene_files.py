"""Scene.export_gltf and Scene.render write the files of `xfhost export` and `xfhost render`."""

import warnings

import numpy as np
import pytest

from xfhost_tools import run_xfhost
import xfcontrollers


def keyed_scene():
    scene = xfcontrollers.Scene()
    scene.ticks_per_frame = 200
    box = scene.add_node("box", "Smooth Transform")
    box.set_key(-400, np.eye(4, 3))
    box.set_key(1200, [[0, 1.5, 0], [-1.5, 0, 0], [0, 0, 0.5], [2, 0, 1]])
    box.set_key(2400, [[1, 0.4, 0], [0, 1, 0], [0, 0, 1], [0, 3, 0]])
    turn = scene.add_node("turn", "Linear Transform")
    turn.set_key(0, np.eye(4, 3))
    turn.set_key(2000, [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [1, 1, 1]])
    return scene


EXPORTS = [
    ({"shift_to_zero": True}, ["--shift-to-zero"]),
    ({"range": (0, 2000), "step": 7}, ["--range", "0:2000", "--step", "7"]),
    ({"range": (1, 9), "step": 2, "frames": True, "nodes": ["turn"]},
     ["--range", "1:9", "--step", "2", "--frames", "--node", "turn"]),
    ({"range": (0, 2400), "up": "y", "flat": True, "jobs": 2},
     ["--range", "0:2400", "--up", "y", "--flat", "--jobs", "2"]),
]


@pytest.mark.parametrize("extension", [".glb", ".gltf"])
@pytest.mark.parametrize("options, arguments", EXPORTS, ids=[str(e[1]) for e in EXPORTS])
def test_export_gltf_writes_the_file_xfhost_export_writes(tmp_path, extension, options, arguments):
    scene = keyed_scene()
    (tmp_path / "a").mkdir()
    (tmp_path / "b").mkdir()
    scene.save(tmp_path / "a" / "motion.json")  # the animation is named after the file
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the one-node form strays on the shear
        scene.export_gltf(tmp_path / "b" / f"motion{extension}", **options)
    run_xfhost("export", tmp_path / "a" / "motion.json", "-o",
               tmp_path / "a" / f"motion{extension}", *arguments)
    assert (tmp_path / "b" / f"motion{extension}").read_bytes() == \
        (tmp_path / "a" / f"motion{extension}").read_bytes()


def test_export_gltf_refuses_what_xfhost_refuses_in_the_modules_words(tmp_path):
    scene = keyed_scene()
    with pytest.raises(ValueError, match=r"give shift_to_zero=True to start the animation at 0"):
        scene.export_gltf(tmp_path / "m.glb")
    with pytest.raises(ValueError, match=r"\.gltf or \.glb"):
        scene.export_gltf(tmp_path / "m.obj")
    with pytest.raises(ValueError, match='no node named "nobody"'):
        scene.export_gltf(tmp_path / "m.glb", nodes=["nobody"], shift_to_zero=True)
    with pytest.raises(ValueError, match="strays"):
        scene.export_gltf(tmp_path / "m.glb", flat=True, strict=True, shift_to_zero=True)
    with pytest.raises(TypeError, match="range"):
        scene.export_gltf(tmp_path / "m.glb", range="0:10")
    with pytest.raises(OSError, match="No such file or directory"):
        scene.export_gltf(tmp_path / "none" / "m.glb", shift_to_zero=True)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["none"] or not list(tmp_path.iterdir())


@pytest.mark.parametrize("options, message", [
    ({"range": (0, 13421773), "frames": True},
     r"^range: \(0, 13421773\) frames at 200 ticks per frame are outside the 32-bit ticks$"),
    ({"range": (0, 2**40)}, r"^range: \(0, 1099511627776\) ticks are outside the 32-bit ticks$"),
    ({"range": (-1, 5)}, r"give shift_to_zero=True to start the animation at 0, or range with t0"),
    ({"range": (0, 2000000000), "step": 1},
     r"^more than 1000000 samples: give a larger step or a shorter range$"),
])
def test_export_gltf_names_its_arguments_as_python_spells_them(tmp_path, options, message):
    with pytest.raises(ValueError, match=message) as refused:
        keyed_scene().export_gltf(tmp_path / "m.glb", **options)
    assert "--" not in str(refused.value) and "T0:T1" not in str(refused.value)
    assert not list(tmp_path.iterdir())


def test_a_flat_export_that_strays_warns(tmp_path):
    with pytest.warns(UserWarning, match='node "box": the one-node form strays'):
        keyed_scene().export_gltf(tmp_path / "m.glb", flat=True, shift_to_zero=True)


@pytest.mark.parametrize("options, arguments", [
    ({}, []),
    ({"range": (-2, 10), "frames": True, "view": "top", "size": (320, 200), "nodes": "box"},
     ["--range", "-2:10", "--frames", "--view", "top", "--size", "320x200", "--node", "box"]),
    ({"strips": False}, ["--no-strips"]),
    ({"graph": True}, ["--graph"]),
    ({"graph": True, "channels": ["translation", "rotation"]},
     ["--graph", "--channels", "translation,rotation"]),
    ({"graph": True, "channels": "scale,shear", "range": (0, 5), "frames": True},
     ["--graph", "--channels", "scale,shear", "--range", "0:5", "--frames"]),
])
def test_render_draws_the_picture_xfhost_render_draws(tmp_path, options, arguments):
    scene = keyed_scene()
    scene.save(tmp_path / "motion.json")
    # PNG, since an SVG numbers its surfaces by how many the process has made.
    scene.render(tmp_path / "python.png", **options)
    run_xfhost("render", tmp_path / "motion.json", "-o", tmp_path / "xfhost.png", *arguments)
    assert (tmp_path / "python.png").read_bytes() == (tmp_path / "xfhost.png").read_bytes()


def test_render_refuses_bad_options(tmp_path):
    scene = keyed_scene()
    with pytest.raises(ValueError, match="view"):
        scene.render(tmp_path / "m.png", view="below")
    with pytest.raises(ValueError, match="size"):
        scene.render(tmp_path / "m.png", size=(10, 10))
    with pytest.raises(ValueError, match="range: outside the 32-bit ticks"):
        scene.render(tmp_path / "m.png", range=(0, 2**62), frames=True)
    with pytest.raises(ValueError, match=r"\.png or \.svg"):
        scene.render(tmp_path / "m.gif")
    with pytest.raises(OSError):
        scene.render(tmp_path / "none" / "m.png")
    with pytest.raises(ValueError, match='channels: expected a comma-separated list .* got "rotate"'):
        scene.render(tmp_path / "m.png", graph=True, channels="rotate")
    with pytest.raises(ValueError, match='got "translation,scalar"'):
        scene.render(tmp_path / "m.png", graph=True, channels=["translation", "scalar"])
    with pytest.raises(TypeError, match=r"channels\[\.\.\.\]: expected a string"):
        scene.render(tmp_path / "m.png", graph=True, channels=["translation", 3])
    with pytest.raises(ValueError, match="channels: only with graph=True"):
        scene.render(tmp_path / "m.png", channels="rotation")
    with pytest.raises(ValueError, match="strips: the graph has no strips"):
        scene.render(tmp_path / "m.png", graph=True, strips=False)
    assert not list(tmp_path.iterdir())
