"""Python threads that share a scene: readers get the values one thread alone gets, and edits
apply between whole evaluations."""

import threading

import numpy as np

from xfhost_tools import assert_same_floats
import xfcontrollers

TIMES = np.arange(-300, 3300, 7)
ROUNDS = 8


def key_matrix(rng):
    """A turn, a stretch and a shift: keys whose decompositions the controllers keep."""
    turn, _ = np.linalg.qr(rng.normal(size=(3, 3)))
    m = np.zeros((4, 3), np.float32)
    m[:3] = turn * rng.uniform(0.5, 2.0, size=3)
    m[3] = rng.normal(size=3) * 10
    return m


def keyed_scene(nodes=6):
    rng = np.random.default_rng(5)
    scene = xfcontrollers.Scene()
    for i in range(nodes):
        node = scene.add_node(f"n{i}", ("Linear Transform", "Smooth Transform")[i % 2])
        for k in range(5):
            node.set_key(k * 700, key_matrix(rng))
    return scene


def run_together(*works):
    """Runs each work on a thread of its own, all started at once; re-raises the first error."""
    start = threading.Barrier(len(works))
    errors = []

    def run(work):
        start.wait()
        try:
            work()
        except BaseException as error:  # handed to the test's thread
            errors.append(error)

    threads = [threading.Thread(target=run, args=(work,)) for work in works]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if errors:
        raise errors[0]


def test_threads_reading_one_scene_get_the_values_of_one_thread_alone(tmp_path):
    scene = keyed_scene()
    node = scene.nodes["n1"]
    every = scene.evaluate(TIMES, jobs=1)
    alone = node.evaluate(TIMES)
    # The animation is named after the file: every export writes a motion.glb.
    paths = [tmp_path / str(i) / "motion.glb" for i in range(ROUNDS // 2 + 1)]
    for path in paths:
        path.parent.mkdir()
    scene.export_gltf(paths[-1], shift_to_zero=True)
    exported = paths[-1].read_bytes()
    results = {"scene": [], "node": [], "export": []}

    def evaluate_scene():
        for _ in range(ROUNDS):
            results["scene"].append(scene.evaluate(TIMES, jobs=2))

    def evaluate_node():
        for _ in range(ROUNDS):
            results["node"].append(node.evaluate(TIMES))

    def export():
        for path in paths[:-1]:
            scene.export_gltf(path, shift_to_zero=True, jobs=2)
            results["export"].append(path.read_bytes())

    run_together(evaluate_scene, evaluate_scene, evaluate_node, export)
    assert len(results["scene"]) == 2 * ROUNDS
    for result in results["scene"]:
        assert_same_floats(result, every)
    for result in results["node"]:
        assert_same_floats(result, alone)
    assert results["export"] == [exported] * (ROUNDS // 2)


def edits(scene):
    """One round of edits, each a callable: keys changed, a node added, keyed and removed, a
    node removed and made again with its keys. The node made again is last, so every round
    after the first starts and ends in the same state."""
    rng = np.random.default_rng(9)
    moved, added, again = key_matrix(rng), key_matrix(rng), key_matrix(rng)
    first = scene.nodes["n0"].keys[1][1]
    remade = scene.nodes["n3"].keys
    return [
        lambda: scene.nodes["n0"].set_key(700, moved),
        lambda: scene.add_node("extra", "Smooth Transform"),
        lambda: scene.nodes["extra"].set_key(0, added),
        lambda: scene.nodes["extra"].set_key(1400, again),
        lambda: scene.remove_node("n3"),
        lambda: scene.nodes["extra"].remove_key(0),
        lambda: scene.nodes["n0"].set_key(700, first),
        lambda: scene.remove_node("extra"),
        lambda: scene.add_node("n3", "Smooth Transform"),
    ] + [lambda t=t, m=m: scene.nodes["n3"].set_key(t, m) for t, m in remade]


def serial_results(scene, steps):
    """The evaluation of the scene before the edits and after each, as bytes with its shape."""
    seen = {(every.shape, every.tobytes()) for every in [scene.evaluate(TIMES, jobs=1)]}
    for step in steps:
        step()
        every = scene.evaluate(TIMES, jobs=1)
        seen.add((every.shape, every.tobytes()))
    return seen


def test_edits_on_another_thread_apply_between_whole_evaluations():
    # The states a serial order can give, from a twin of the scene edited on this thread alone.
    twin = keyed_scene()
    twin_edits = edits(twin)
    serial = serial_results(twin, twin_edits + twin_edits)
    scene = keyed_scene()
    steps = edits(scene) * ROUNDS
    evaluated = []
    # One edit for each evaluation, let go as the evaluation starts, so that most of them
    # come while one runs.
    turns = threading.Semaphore(0)

    def evaluate():
        for _ in steps:
            turns.release()
            evaluated.append(scene.evaluate(TIMES, jobs=2))

    def edit():
        for step in steps:
            turns.acquire()
            step()

    run_together(evaluate, edit)
    assert scene.nodes.names() == twin.nodes.names()
    for every in evaluated:
        assert (every.shape, every.tobytes()) in serial
