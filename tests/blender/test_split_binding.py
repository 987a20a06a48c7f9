"""The export's splits as xfcontrollers gives them to the Blender rig: each sample recomposes
its matrix, the rotations are proper, and from sample to sample quaternion signs and the
choice of decomposition stay continuous."""

import math

import numpy as np
import pytest

import xfcontrollers as xf


def rows(linear, translation=(0, 0, 0)):
    """Host rows (x, y, z axis images, then the translation) from a column-form matrix."""
    return np.vstack([np.asarray(linear, dtype=float).T, translation]).astype(np.float32)


def turn(axis, angle):
    c, s = math.cos(angle), math.sin(angle)
    i, j = [(1, 2), (2, 0), (0, 1)][axis]
    r = np.eye(3)
    r[i, i] = r[j, j] = c
    r[j, i], r[i, j] = s, -s
    return r


def rotation(q):
    w, x, y, z = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


# Column-form linear parts that are hard for a decomposition.
HARD = {
    "identity": np.eye(3),
    "turn 135": turn(2, math.radians(135)),
    "half turn": turn(0, math.pi),
    "mirror": np.diag([-1.0, 1, 1]),
    "shear and scale": np.array([[2, 0.8, 0], [0, 0.5, 0.3], [0, 0, 1.5]]),
    "equal scales": 2 * turn(1, 0.7),
    "two equal scales": turn(2, 0.3) @ np.diag([3.0, 3, 0.5]),
    "singular": np.array([[1.0, 2, 0], [2, 4, 0], [0, 0, 1]]),
    "zero": np.zeros((3, 3)),
    "mirror with shear": np.array([[1.0, 0.6, 0], [0, -2, 0], [0.2, 0, 0.7]]),
}


@pytest.mark.parametrize("name", HARD)
def test_exact_split_recomposes(name):
    m = rows(HARD[name], (1, -2, 3))
    translation, outer, scale, inner = xf.split_exact(m[None])
    for q in (outer[0], inner[0]):
        assert np.linalg.norm(q) == pytest.approx(1, abs=1e-12)
    assert (scale[0] < 0).sum() <= 1  # a mirror's sign on one axis at most
    played = rotation(outer[0]) @ np.diag(scale[0]) @ rotation(inner[0])
    exact = m[:3].astype(float).T  # the float32 input, widened exactly
    assert np.abs(played - exact).max() <= 1e-12 * (1 + np.abs(exact).max())
    assert translation[0] == pytest.approx(m[3].astype(float), abs=0)


def test_sequence_stays_continuous():
    """A scaled, sheared turn through a full circle: the quaternions never flip sign and the
    scales never swap slots, so linear playback between samples stays near the motion."""
    shear = np.array([[1, 0.4, 0], [0, 1, 0], [0, 0, 1]]) @ np.diag([2.0, 1, 0.5])
    angles = np.linspace(0, 2 * math.pi, 97)
    maps = np.stack([rows(turn(2, a) @ shear) for a in angles])
    _, outer, scale, inner = xf.split_exact(maps)
    assert (np.einsum("ij,ij->i", outer[1:], outer[:-1]) > 0.9).all()
    assert (np.einsum("ij,ij->i", inner[1:], inner[:-1]) > 0.9).all()
    assert np.abs(np.diff(scale, axis=0)).max() < 1e-6
    # A splitter fed one matrix at a time agrees where no singular values tie.
    splitter = xf.ExactSplitter()
    for i in (0, 1, 2):
        got = splitter.next(maps[i])
        np.testing.assert_allclose(got[1], outer[i], atol=1e-12)
        np.testing.assert_allclose(got[3], inner[i], atol=1e-12)


def test_splitter_copy_goes_on_from_its_state():
    maps = [rows(turn(2, a) @ np.diag([1.0, 2, 3])) for a in (0, 3.0)]
    splitter = xf.ExactSplitter()
    splitter.next(maps[0])
    copy = splitter.copy()
    assert all(np.array_equal(a, b) for a, b in zip(splitter.next(maps[1]), copy.next(maps[1])))
    # A fresh splitter has no previous sample to follow: its quaternion may take the other sign.
    fresh = xf.ExactSplitter().next(maps[1])
    assert np.allclose(np.abs(fresh[1]), np.abs(copy.next(maps[1])[1]))


@pytest.mark.parametrize("linear, strays", [
    (turn(1, 2.0) @ np.diag([1.0, 3, 0.5]), False),
    (np.diag([-1.0, 2, 1]), False),
    (np.array([[1, 0.7, 0], [0, 1, 0], [0, 0, 1]]), True),
])
def test_flat_split_residual(linear, strays):
    m = rows(linear, (4, 5, 6))
    translation, q, scale, residual = xf.split_flat(m[None])
    played = rotation(q[0]) @ np.diag(scale[0])
    exact = m[:3].astype(float).T  # the float32 input, widened exactly
    assert residual[0] == pytest.approx(np.abs(played - exact).max(), abs=1e-12)
    assert translation[0] == pytest.approx(m[3].astype(float), abs=0)
    assert (residual[0] > 0.1) == strays and (residual[0] < 1e-6) == (not strays)


@pytest.mark.parametrize("call", [xf.split_exact, xf.split_flat, xf.ExactSplitter().next])
def test_refuses_what_it_cannot_split(call):
    bad = np.zeros((2, 4, 3), dtype=np.float32)
    bad[1, 2, 1] = np.nan
    with pytest.raises(ValueError, match=r"not finite"):
        call(bad[1] if call.__name__ == "next" else bad)
    with pytest.raises(ValueError, match=r"shape"):
        call(np.zeros((3, 3)))
