"""Scene, NodeList and Node as a script uses them: nodes, keys, evaluation and their errors."""

import gc
import warnings

import numpy as np
import pytest

from xfhost_tools import assert_same_floats
import xfcontrollers

IDENTITY = np.eye(4, 3, dtype=np.float32)
MOVED = np.array([[0, 1, 0], [-1, 0, 0], [0, 0, 1], [4, 2, 0]], np.float32)


@pytest.fixture
def scene():
    scene = xfcontrollers.Scene()
    scene.add_node("first", "Linear Transform")
    scene.add_node("second")
    return scene


def test_an_empty_scene(scene):
    empty = xfcontrollers.Scene()
    assert len(empty.nodes) == 0 and empty.ticks_per_frame == 160
    assert list(empty.nodes) == []


def test_nodes_are_a_sequence_and_looked_up_by_name(scene):
    nodes = scene.nodes
    assert len(nodes) == 2
    assert [n.name for n in nodes] == ["first", "second"] == nodes.names()
    assert nodes[-1].name == "second" and nodes[0].name == "first"
    assert nodes["second"].controller == "Smooth Transform"
    assert nodes["first"].controller == "Linear Transform"
    assert "first" in nodes and "third" not in nodes
    with pytest.raises(KeyError):
        nodes["third"]
    with pytest.raises(IndexError):
        nodes[2]
    with pytest.raises(IndexError):
        nodes[-3]


@pytest.mark.parametrize("name, controller, message", [
    ("", "Smooth Transform", 'name: expected a name that is not empty or only white space, got ""'),
    ("  \t", "Smooth Transform",
     'name: expected a name that is not empty or only white space, got "  \t"'),
    ("first", "Smooth Transform", 'name: a second node named "first"'),
    ("x", "Bezier", 'controller: expected a class of the module ("Linear Transform", '
                    '"Smooth Transform"), got "Bezier"'),
])
def test_add_node_refuses_what_scene_json_refuses(scene, name, controller, message):
    with pytest.raises(ValueError) as raised:
        scene.add_node(name, controller)
    assert str(raised.value) == message
    assert len(scene.nodes) == 2


def test_a_node_keeps_its_scene_alive():
    node = xfcontrollers.Scene().add_node("alone")
    node.set_key(100, MOVED)
    gc.collect()
    assert_same_floats(node.evaluate(100), MOVED)


def test_set_key_makes_keys_in_time_order_and_changes_an_existing_one(scene):
    node = scene.nodes["second"]
    node.set_key(4800, MOVED)
    node.set_key(-160, IDENTITY)
    node.set_key(960, MOVED * 2)
    node.set_key(960, MOVED)
    assert [t for t, _ in node.keys] == [-160, 960, 4800]
    for (_, m), want in zip(node.keys, [IDENTITY, MOVED, MOVED]):
        assert_same_floats(m, want)


def test_the_first_key_of_a_node_is_the_only_one(scene):
    node = scene.nodes["first"]
    node.set_key(800, MOVED)
    assert [t for t, _ in node.keys] == [800]


def test_a_square_key_matrix_is_taken_as_its_rows(scene):
    node = scene.nodes["first"]
    node.set_key(0, np.vstack([MOVED.T, [0, 0, 0, 1]]).T)
    assert_same_floats(node.keys[0][1], MOVED)


def test_remove_key(scene):
    node = scene.nodes["first"]
    for t in (0, 100, 200):
        node.set_key(t, MOVED)
    node.remove_key(100)
    assert [t for t, _ in node.keys] == [0, 200]
    with pytest.raises(ValueError, match="no key at time 100"):
        node.remove_key(100)


@pytest.mark.parametrize("matrix, message", [
    (np.zeros((3, 3)), r"matrix: expected an array of shape \(4, 3\) or \(4, 4\), got shape"),
    (np.zeros((2, 4, 3)), r"matrix: expected an array of shape \(4, 3\) or \(4, 4\)"),
    (np.where(np.eye(4, 3) == 1, np.nan, 0), r"matrix\[0\]\[0\]: expected a finite number within "
                                             r"the range of a float, got nan"),
    (np.full((4, 3), np.inf), r"matrix\[0\]\[0\]: expected a finite number"),
    (np.full((4, 3), 1e39), r"matrix\[0, 0\]: 1e\+39 is out of range for a float"),
    (np.full((4, 3), "1"), "matrix: expected an array of real numbers"),
])
def test_set_key_refuses_bad_matrices_and_keys_nothing(scene, matrix, message):
    node = scene.nodes["first"]
    with pytest.raises(ValueError, match=message):
        node.set_key(0, matrix)
    assert node.keys == []


@pytest.mark.parametrize("time, message", [
    (2**31, "time 2147483648 is outside the 32-bit tick range"),
    (-2**31 - 1, "time -2147483649 is outside the 32-bit tick range"),
    (2**70, "is outside the 32-bit tick range"),
    (1.5, "time: expected an integer tick, got a value of type float"),
    ("10", "time: expected an integer tick, got a value of type str"),
])
def test_times_of_keys_are_32_bit_integer_ticks(scene, time, message):
    with pytest.raises(ValueError, match=message):
        scene.nodes["first"].set_key(time, MOVED)
    with pytest.raises(ValueError, match=message):
        scene.nodes["first"].remove_key(time)


def test_numpy_integers_are_ticks(scene):
    node = scene.nodes["second"]
    node.set_key(np.int16(-5), MOVED)
    assert [t for t, _ in node.keys] == [-5]
    assert_same_floats(node.evaluate(np.uint8(3)), node.evaluate(3))


@pytest.mark.parametrize("times", [[0, 800, 2400], np.array([0, 800, 2400], np.int32),
                                   np.array([0, 800, 2400], np.uint64), (0, 800, 2400)],
                         ids=["list", "int32", "uint64", "tuple"])
def test_evaluate_at_many_ticks_is_evaluate_at_each(scene, times):
    node = scene.nodes["first"]
    node.set_key(0, IDENTITY)
    node.set_key(4800, MOVED)
    values = node.evaluate(times)
    assert values.shape == (3, 4, 3) and values.dtype == np.float32
    for value, t in zip(values, [0, 800, 2400]):
        assert_same_floats(value, node.evaluate(t))
    assert not np.array_equal(values[1], values[2])


def test_evaluate_with_no_ticks(scene):
    assert scene.nodes["first"].evaluate([]).shape == (0, 4, 3)


@pytest.mark.parametrize("times, message", [
    ([0, 2**31], "time 2147483648 is outside the 32-bit tick range"),
    (np.array([2**40], np.uint64), "time 1099511627776 is outside the 32-bit tick range"),
    ([[0, 1]], "times: expected an integer tick or a 1-d sequence of integer ticks, got an "
               "array of 2 dimensions"),
    ([0.5, 1], "times: expected an integer tick or a 1-d sequence .*dtype float64"),
    (2.0, "times: expected .*got a value of type float"),
    (["a"], "times: expected .*dtype <U1"),
])
def test_evaluate_refuses_what_is_not_32_bit_ticks(scene, times, message):
    with pytest.raises(ValueError, match=message):
        scene.nodes["first"].evaluate(times)


def test_out_of_range_types_by_their_scene_json_names(scene):
    node = scene.nodes["second"]
    assert node.out_of_range == ("constant", "constant")
    node.set_key(0, IDENTITY)
    node.set_key(100, MOVED)
    node.out_of_range = ("cycle", "identity")
    assert node.out_of_range == ("cycle", "identity")
    assert_same_floats(node.evaluate(-40), node.evaluate(60))
    assert_same_floats(node.evaluate(1000), IDENTITY)


@pytest.mark.parametrize("value, message", [
    (("cycle", "bounce"), 'out_of_range.after: expected one of constant, cycle, loop, ping-pong, '
                          "linear, identity, relative-repeat, got 'bounce'"),
    ((1, "loop"), "out_of_range.before: expected one of .* got 1"),
    ("cycle", "out_of_range: expected a pair"),
    (("cycle",), "out_of_range: expected a pair"),
])
def test_out_of_range_refuses_unknown_names_and_changes_nothing(scene, value, message):
    node = scene.nodes["second"]
    with pytest.raises(ValueError, match=message):
        node.out_of_range = value
    assert node.out_of_range == ("constant", "constant")


@pytest.mark.parametrize("ticks", [0, -1, 4800 * 3600 + 1])
def test_ticks_per_frame_is_kept_in_range(scene, ticks):
    with pytest.raises(ValueError, match="ticks_per_frame: expected an integer from 1 to 17280000"):
        scene.ticks_per_frame = ticks
    assert scene.ticks_per_frame == 160


@pytest.mark.parametrize("keys, ticks_per_frame, frames", [
    ([0, 4800], 160, list(range(0, 4801, 160))),
    ([-250, 250], 100, [-200, -100, 0, 100, 200]),
    ([10, 20], 160, []),
    ([], 160, []),
])
def test_frames_are_the_whole_frames_of_the_key_range(scene, keys, ticks_per_frame, frames):
    scene.ticks_per_frame = ticks_per_frame
    node = scene.nodes["first"]
    for t in keys:
        node.set_key(t, MOVED)
    assert node.frames().tolist() == frames


def test_docstrings_say_how_to_use_each_call():
    for thing in [xfcontrollers, xfcontrollers.pow, xfcontrollers.Scene, xfcontrollers.Node,
                  xfcontrollers.NodeList, xfcontrollers.use_module, xfcontrollers.module_path,
                  xfcontrollers.Scene.load, xfcontrollers.Scene.save, xfcontrollers.Scene.from_json,
                  xfcontrollers.Scene.to_json, xfcontrollers.Scene.add_node,
                  xfcontrollers.Node.set_key, xfcontrollers.Node.remove_key,
                  xfcontrollers.Node.evaluate, xfcontrollers.Node.frames]:
        assert thing.__doc__ and len(thing.__doc__.strip()) > 20, thing


def test_use_module_refuses_a_file_that_is_no_module(tmp_path):
    (tmp_path / "nothing.so").write_bytes(b"not a library")
    before = xfcontrollers.module_path()
    with pytest.raises(OSError, match="nothing.so: cannot load the module"):
        xfcontrollers.use_module(tmp_path / "nothing.so")
    assert xfcontrollers.module_path() == before


def test_use_module_takes_the_module_for_new_scenes():
    path = xfcontrollers.module_path()
    xfcontrollers.use_module(path)
    assert xfcontrollers.module_path() == path
    assert xfcontrollers.Scene().add_node("n").controller == "Smooth Transform"


def test_evaluate_warns_once_for_results_that_are_not_finite(scene):
    node = scene.add_node("n", "Linear Transform")
    # The step between keys at opposite ends of the float range overflows.
    far = np.eye(4, 3)
    far[3, 0] = 3e38
    node.set_key(0, far)
    far[3, 0] = -3e38
    node.set_key(100, far)
    with pytest.warns(RuntimeWarning) as caught:
        values = node.evaluate([0, 50, 60, 100])
    assert len(caught) == 1
    assert "2 results are not finite; the first at time 50" in str(caught[0].message)
    assert np.isfinite(values[3]).all()
    with pytest.warns(RuntimeWarning, match="1 result is not finite; the first at time 50"):
        node.evaluate(50)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        node.evaluate([0, 100])


def test_reprs_count_naturally():
    scene = xfcontrollers.Scene()
    assert repr(scene) == "<xfcontrollers.Scene: 0 nodes, 160 ticks per frame>"
    node = scene.add_node("box", "Linear Transform")
    scene.ticks_per_frame = 1
    assert repr(scene) == "<xfcontrollers.Scene: 1 node, 1 tick per frame>"
    node.set_key(0, np.eye(4, 3))
    assert repr(node).endswith(", 1 key>")
    node.set_key(10, np.eye(4, 3))
    assert repr(node).endswith(", 2 keys>")


def many_nodes_scene():
    scene = xfcontrollers.Scene()
    for n in range(9):
        node = scene.add_node(f"n{n}", "Smooth Transform" if n % 2 else "Linear Transform")
        node.out_of_range = ("cycle", "ping-pong") if n % 3 else ("linear", "relative-repeat")
        for k in range(2 + n % 4):
            a = np.radians(30 * k + n)
            node.set_key(k * 480 + n, [[np.cos(a), np.sin(a), 0], [-np.sin(a), np.cos(a), 0],
                                       [0, 0, 1 + 0.1 * k], [k, -n, 0.5]])
    return scene


@pytest.mark.parametrize("jobs", [1, 4, 0])
def test_scene_evaluate_gives_every_nodes_evaluate(jobs):
    scene = many_nodes_scene()
    times = np.arange(-700, 2500, 13)
    values = scene.evaluate(times, jobs=jobs)
    assert values.shape == (9, len(times), 4, 3) and values.dtype == np.float32
    for n, node in enumerate(scene.nodes):
        assert_same_floats(values[n], node.evaluate(times))
    assert scene.evaluate(480).shape == (9, 4, 3)
    assert_same_floats(scene.evaluate(480)[:, None], scene.evaluate([480]))


def test_scene_evaluate_refuses_bad_times_and_jobs():
    scene = many_nodes_scene()
    with pytest.raises(ValueError, match="time"):
        scene.evaluate([0.5])
    with pytest.raises(ValueError, match="jobs"):
        scene.evaluate([0], jobs=-1)
    with pytest.raises(TypeError, match="jobs"):
        scene.evaluate([0], jobs=1.5)


def test_remove_node_keeps_the_other_handles_and_disowns_its_own():
    scene = many_nodes_scene()
    kept, removed = scene.nodes["n5"], scene.nodes["n2"]
    before = kept.evaluate([0, 700])
    scene.remove_node("n2")
    assert scene.nodes.names() == [f"n{n}" for n in range(9) if n != 2]
    assert kept.name == "n5"
    assert_same_floats(kept.evaluate([0, 700]), before)
    with pytest.raises(ValueError, match="removed"):
        removed.evaluate(0)
    # The name is free again, and the old handle stays disowned.
    scene.add_node("n2", "Linear Transform")
    with pytest.raises(ValueError, match="removed"):
        removed.name
    with pytest.raises(ValueError, match='no node named "nobody"'):
        scene.remove_node("nobody")
    assert scene.evaluate([0]).shape == (9, 1, 4, 3)
