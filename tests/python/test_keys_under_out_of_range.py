"""Keys set on a node whose out-of-range types are already chosen land at their own times."""

import numpy as np
import pytest

import xfcontrollers

IDENTITY = np.eye(4, 3)
HALF_TURN = np.array([[-1, 0, 0], [0, -1, 0], [0, 0, 1], [0, 0, 0]], float)
MIRROR = np.array([[-1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]], float)
KEYS = [(0, IDENTITY), (1120, HALF_TURN), (2560, MIRROR)]


@pytest.mark.parametrize("cls", ["Linear Transform", "Smooth Transform"])
@pytest.mark.parametrize("types", [("constant", "ping-pong"), ("cycle", "loop"),
                                   ("relative-repeat", "relative-repeat"), ("linear", "cycle")])
def test_keys_set_after_the_types_equal_keys_set_before(cls, types):
    def keyed(types_first):
        scene = xfcontrollers.Scene()
        node = scene.add_node("n", cls)
        if types_first:
            node.out_of_range = types
        for t, m in KEYS:
            node.set_key(t, m)
        node.out_of_range = types
        return node.evaluate([-800, 0, 500, 1120, 2000, 2560, 4000])

    np.testing.assert_array_equal(keyed(True), keyed(False))
    values = keyed(True)
    for k, (_, m) in enumerate(KEYS):
        np.testing.assert_allclose(values[[1, 3, 5][k]], m, atol=1e-6)
