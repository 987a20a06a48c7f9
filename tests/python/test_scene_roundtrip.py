"""Scenes built or read in Python against the same scenes in xfhost, value for value."""

import json

import numpy as np
import pytest

from xfhost_tools import assert_same_floats, float32_of, run_xfhost, xfhost_eval
import xfcontrollers


def turn(degrees, translation, scale=1.0):
    a = np.radians(degrees)
    c, s = np.cos(a) * scale, np.sin(a) * scale
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, scale], translation], np.float32)


KEYS = [
    (-800, turn(0, [0, 0, 0])),
    (1000, turn(100, [3, 1, 0], 1.5)),
    (4800, turn(200, [5, -2, 1])),
    (7777, np.array([[1, 0.4, 0], [0, -1, 0], [0, 0, 2], [1, 1, 1]], np.float32)),
]
OUT_OF_RANGE = {"Linear Transform": ("cycle", "linear"), "Smooth Transform": ("ping-pong", "loop")}
TIMES = [-3000, -800, -1, 0, 333, 1000, 2400, 4799, 4800, 6000, 7777, 9000, 20000]


def build_scene():
    scene = xfcontrollers.Scene()
    scene.ticks_per_frame = 100
    for name, controller in [("lin", "Linear Transform"), ("smooth", "Smooth Transform")]:
        node = scene.add_node(name, controller)
        for t, m in KEYS:
            node.set_key(t, m)
        node.out_of_range = OUT_OF_RANGE[controller]
    return scene


@pytest.fixture(scope="module")
def python_scene_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("python") / "built.xfs"
    scene = build_scene()
    scene.save(path)
    return scene, path


@pytest.mark.parametrize("node", ["lin", "smooth"])
def test_a_scene_saved_in_python_evaluates_the_same_in_xfhost(python_scene_file, node):
    scene, path = python_scene_file
    assert_same_floats(scene.nodes[node].evaluate(TIMES), xfhost_eval(path, node, TIMES))


def test_xfhost_reads_back_what_python_describes(python_scene_file):
    scene, path = python_scene_file
    assert run_xfhost("load", path).stdout == scene.to_json()


def test_keys_read_back_as_they_were_set():
    node = build_scene().nodes["smooth"]
    assert [t for t, _ in node.keys] == [t for t, _ in KEYS]
    for (_, got), (_, want) in zip(node.keys, KEYS):
        assert_same_floats(got, want)


@pytest.fixture(scope="module")
def xfhost_scene_file(tmp_path_factory):
    folder = tmp_path_factory.mktemp("xfhost")
    source = {
        "ticks_per_frame": 160,
        "nodes": [
            {"name": name, "controller": controller,
             "out_of_range": {"before": OUT_OF_RANGE[controller][0],
                              "after": OUT_OF_RANGE[controller][1]},
             "keys": [{"time": t, "matrix": m.tolist(), **({"selected": True} if t > 0 else {})}
                      for t, m in KEYS]}
            for name, controller in [("a", "Smooth Transform"), ("b", "Linear Transform")]
        ],
    }
    (folder / "scene.json").write_text(json.dumps(source))
    run_xfhost("save", folder / "scene.json", folder / "scene.xfs")
    return folder


@pytest.mark.parametrize("file_name", ["scene.xfs", "scene.json"])
def test_a_scene_saved_by_xfhost_loads_in_python_with_the_same_keys(xfhost_scene_file, file_name):
    path = xfhost_scene_file / file_name
    described = json.loads(run_xfhost("load", path).stdout, parse_float=float32_of)
    scene = xfcontrollers.Scene.load(path)
    assert scene.ticks_per_frame == described["ticks_per_frame"]
    assert scene.nodes.names() == [n["name"] for n in described["nodes"]]
    for node, expected in zip(scene.nodes, described["nodes"]):
        assert node.controller == expected["controller"]
        assert node.out_of_range == (expected["out_of_range"]["before"],
                                     expected["out_of_range"]["after"])
        assert [t for t, _ in node.keys] == [k["time"] for k in expected["keys"]]
        for (_, m), key in zip(node.keys, expected["keys"]):
            assert_same_floats(m, key["matrix"])
    assert scene.to_json() == run_xfhost("load", path).stdout


@pytest.mark.parametrize("node", ["a", "b"])
def test_a_scene_saved_by_xfhost_evaluates_the_same_in_python(xfhost_scene_file, node):
    path = xfhost_scene_file / "scene.xfs"
    scene = xfcontrollers.Scene.load(path)
    assert_same_floats(scene.nodes[node].evaluate(TIMES), xfhost_eval(path, node, TIMES))


def test_scene_json_text_reads_as_the_file_does(xfhost_scene_file):
    path = xfhost_scene_file / "scene.json"
    from_text = xfcontrollers.Scene.from_json(path.read_text())
    from_file = xfcontrollers.Scene.load(path)
    assert from_text.to_json() == from_file.to_json()
    assert_same_floats(from_text.nodes["a"].evaluate(TIMES), from_file.nodes["a"].evaluate(TIMES))


@pytest.mark.parametrize("ticks_per_frame", [160, 7, 1000])
def test_frames_are_the_times_xfhost_samples_by_default(tmp_path, ticks_per_frame):
    scene = build_scene()
    scene.ticks_per_frame = ticks_per_frame
    scene.save(tmp_path / "s.xfs")
    lines = run_xfhost("eval", tmp_path / "s.xfs", "--node", "lin").stdout.splitlines()
    frames = scene.nodes["lin"].frames()
    assert frames.tolist() == [int(line.split()[0]) for line in lines]
    assert_same_floats(scene.nodes["lin"].evaluate(frames),
                       xfhost_eval(tmp_path / "s.xfs", "lin", frames.tolist()))
