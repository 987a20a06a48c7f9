"""The memory controllers keep to evaluate fast is bounded by a budget and changes no value."""

import numpy as np
import pytest

import xfcontrollers


def scrubbed_scene():
    scene = xfcontrollers.Scene()
    rng = np.random.default_rng(3)
    for name in ("linear", "smooth"):
        node = scene.add_node(name, name.capitalize() + " Transform")
        for k in range(80):
            turn = rng.normal(size=(3, 3)).astype(np.float32)
            node.set_key(k * 2400, np.vstack([turn, rng.normal(size=(1, 3))]).astype(np.float32))
    return scene


def test_values_are_the_same_at_any_budget_and_the_budget_is_kept():
    times = np.random.default_rng(4).integers(0, 79 * 2400, size=400)
    in_use_before, default = xfcontrollers.kept_memory()
    try:
        results = []
        for budget in (0, default):
            xfcontrollers.set_kept_memory(budget)
            scene = scrubbed_scene()
            results.append(np.stack([node.evaluate(times) for node in scene.nodes]))
            in_use, kept_budget = xfcontrollers.kept_memory()
            assert kept_budget == budget
            assert in_use - in_use_before <= budget
            if budget:
                assert in_use > in_use_before  # scrubbing kept segments
            del scene
        assert results[0].tobytes() == results[1].tobytes()
    finally:
        xfcontrollers.set_kept_memory(default)
    assert xfcontrollers.kept_memory()[0] == in_use_before


def many_nodes_scene(nodes=40, keys=12):
    scene = xfcontrollers.Scene()
    rng = np.random.default_rng(5)
    for n in range(nodes):
        node = scene.add_node(f"n{n}", "Smooth Transform" if n % 2 else "Linear Transform")
        node.out_of_range = ("cycle", "linear")
        for k in range(keys):
            turn = rng.normal(size=(3, 3)).astype(np.float32)
            node.set_key(k * 1200 + n, np.vstack([turn, rng.normal(size=(1, 3))]))
    return scene


@pytest.mark.parametrize("jobs", [1, 0])
def test_scene_evaluate_at_random_times_is_each_nodes_own_at_any_budget(jobs):
    # Scene.evaluate evaluates nodes together, their decompositions made in one batch a time;
    # each node alone, on a scene that has evaluated nothing, gives the same bits.
    times = np.random.default_rng(6).integers(-3000, 16000, size=300)
    default = xfcontrollers.kept_memory()[1]
    try:
        for budget in (0, default):
            xfcontrollers.set_kept_memory(budget)
            together = many_nodes_scene().evaluate(times, jobs=jobs)
            alone = np.stack([node.evaluate(times) for node in many_nodes_scene().nodes])
            assert together.tobytes() == alone.tobytes(), f"budget {budget}"
    finally:
        xfcontrollers.set_kept_memory(default)


def test_a_budget_is_a_count_of_bytes():
    with pytest.raises(TypeError):
        xfcontrollers.set_kept_memory(-1)
