"""LiveBatch poses many nodes in one call bit for bit as Node.evaluate and a splitter of each
node's own would, keeping each entry's split state from call to call and across assign."""

import math

import numpy as np
import pytest

import xfcontrollers as xf


def turn_z(angle, scale=(1, 1, 1), shear=0.0, at=(0, 0, 0)):
    """Host rows (axis images, translation) of a scaled, sheared turn about z."""
    c, s = math.cos(angle), math.sin(angle)
    linear = np.array([[c, s, 0], [-s, c, 0], [0, 0, 1]]) * np.array(scale)[:, None]
    linear[1, 0] += shear
    return np.vstack([linear, at]).astype(np.float32)


# name: (controller, keys as (tick, matrix)); the mirror and the tie make the split choose.
NODES = {
    "turn": ("Smooth Transform", [(0, turn_z(0)), (480, turn_z(2.5, at=(1, 2, 3))),
                                  (960, turn_z(5.5, (2, 1, 1)))]),
    "mirror": ("Linear Transform", [(0, turn_z(0.3, (1, 2, 3))),
                                    (600, turn_z(1.0, (-1, 2, 3), 0.4))]),
    "tie": ("Smooth Transform", [(0, turn_z(0, (2, 2, 1))), (700, turn_z(3.0, (2, 1, 1), 0.7))]),
}
TICKS = list(range(-100, 1100, 37)) + [0, 480, 480, 959, 3, 1000]  # on, between, repeated


def make_nodes():
    scene = xf.Scene()
    nodes = []
    for name, (controller, keys) in NODES.items():
        node = scene.add_node(name, controller)
        for tick, matrix in keys:
            node.set_key(tick, matrix)
        nodes.append(node)
    return scene, nodes


def expected_rows(nodes, flats, ticks, splitters):
    """What the one-object-at-a-time path gives at each tick: a list of pose tuples."""
    rows = []
    for t in ticks:
        poses = []
        for node, flat, splitter in zip(nodes, flats, splitters):
            matrix = node.evaluate(t)
            if flat:
                translation, rotation, scale, _ = xf.split_flat(matrix)
                poses.append((translation, rotation, scale, np.array([1.0, 0, 0, 0])))
            else:
                poses.append(splitter.next(matrix))
        rows.append(poses)
    return rows


def assert_same(batch_pose, poses):
    for part in range(4):
        want = np.array([pose[part] for pose in poses])
        assert np.array_equal(batch_pose[part], want), part
    assert batch_pose[4].all()


@pytest.mark.parametrize("flats", [(False, False, False), (True, False, True)])
def test_pose_is_each_node_evaluated_and_split(flats):
    _, nodes = make_nodes()
    batch = xf.LiveBatch()
    batch.assign([10, 20, 30], nodes, flats)
    splitters = [xf.ExactSplitter() for _ in nodes]
    for t, poses in zip(TICKS, expected_rows(nodes, flats, TICKS, splitters)):
        assert_same(batch.pose(t), poses)


def test_assign_keeps_the_state_of_entries_it_keeps():
    """Reordered and with one node new, the kept entries go on from where they were; the new
    one (and one whose key now names another node) starts afresh."""
    _, nodes = make_nodes()
    _, others = make_nodes()
    batch = xf.LiveBatch()
    batch.assign([1, 2, 3], nodes, [False] * 3)
    splitters = [xf.ExactSplitter() for _ in nodes]
    half = len(TICKS) // 2
    for t, poses in zip(TICKS[:half], expected_rows(nodes, [False] * 3, TICKS[:half],
                                                     splitters)):
        assert_same(batch.pose(t), poses)
    batch.assign([3, 1, 2], [nodes[2], nodes[0], others[1]], [False] * 3)
    assert batch.keys() == [3, 1, 2] and len(batch) == 3
    now = [nodes[2], nodes[0], others[1]]
    states = [splitters[2], splitters[0], xf.ExactSplitter()]
    for t, poses in zip(TICKS[half:], expected_rows(now, [False] * 3, TICKS[half:], states)):
        assert_same(batch.pose(t), poses)


def test_a_matrix_that_is_not_finite_is_marked_and_the_others_posed():
    scene = xf.Scene()
    node = scene.add_node("far", "Linear Transform")
    node.set_key(0, turn_z(0))
    node.set_key(100, turn_z(2.5, scale=(1e20, 1, 1)))
    node.out_of_range = ("constant", "linear")  # far beyond the last key it overflows
    _, nodes = make_nodes()
    batch = xf.LiveBatch()
    batch.assign([1, 2], [node, nodes[0]], [False, False])
    splitters = [xf.ExactSplitter(), xf.ExactSplitter()]
    splitters[0].next(node.evaluate(50))
    splitters[1].next(nodes[0].evaluate(50))
    batch.pose(50)
    translation, outer, scale, inner, finite = batch.pose(2**31 - 1)
    assert finite.tolist() == [False, True]
    assert not (translation[0].any() or outer[0].any() or scale[0].any() or inner[0].any())
    assert np.array_equal(outer[1], splitters[1].next(nodes[0].evaluate(2**31 - 1))[1])
    assert np.array_equal(batch.pose(60)[1][0], splitters[0].next(node.evaluate(60))[1])


@pytest.mark.parametrize("args, error, text", [
    (([1, 2], "nodes", [False]), TypeError, "nodes: expected a sequence"),
    (([1], [None], [False]), TypeError, r"nodes\[0\]: expected an xfcontrollers.Node"),
    (([1, 2], "two", [False, False]), TypeError, "nodes: expected a sequence"),
    (([1, 2], "nn", [False]), TypeError, "expected a sequence"),
    (([1.5], "n", [False]), TypeError, r"keys\[0\]: expected an integer"),
    (([1, 2], "n", [False]), ValueError, "differ in length"),
])
def test_assign_refuses_bad_arguments_and_keeps_its_entries(args, error, text):
    scene, nodes = make_nodes()
    batch = xf.LiveBatch()
    batch.assign([7], [nodes[0]], [False])
    keys, nodes_arg, flats = args
    nodes_arg = [nodes[0]] * len(keys) if nodes_arg == "n" else nodes_arg
    with pytest.raises(error, match=text):
        batch.assign(keys, nodes_arg, flats)
    assert batch.keys() == [7]


def test_a_removed_node_is_refused_when_assigned():
    scene, nodes = make_nodes()
    scene.remove_node("turn")
    with pytest.raises(ValueError, match="removed"):
        xf.LiveBatch().assign([1], [nodes[0]], [False])


@pytest.mark.parametrize("time, error", [(2**31, ValueError), (1.0, TypeError)])
def test_pose_refuses_a_time_that_is_no_tick(time, error):
    with pytest.raises(error):
        xf.LiveBatch().pose(time)
