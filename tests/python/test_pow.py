"""xfcontrollers.pow against `xfhost pow` on the same matrices, bit for bit, and its errors."""

import warnings

import numpy as np
import pytest

from xfhost_tools import assert_same_floats, xfhost_pow
import xfcontrollers


def rows(linear, translation=(0, 0, 0)):
    return np.array([*linear, translation], np.float32)


def turn_z(degrees):
    a = np.radians(degrees)
    return [[np.cos(a), np.sin(a), 0], [-np.sin(a), np.cos(a), 0], [0, 0, 1]]


def random_affine(seed):
    generator = np.random.default_rng(seed)
    return generator.normal(size=(4, 3)).astype(np.float32)


MATRICES = {
    "translation": rows(np.eye(3), (2, -3, 0.5)),
    "quarter turn": rows(turn_z(90), (1, 0, 0)),
    "half turn": rows([[-1, 0, 0], [0, -1, 0], [0, 0, 1]], (2, 0, 0)),
    "mirror and scale": rows([[-1, 0, 0], [0, 2, 0], [0, 0, 0.5]], (0, 1, 1)),
    "shear": rows([[1, 0.5, 0], [0, 1, 0], [0, 0, 1]], (0, 0, 3)),
    "defective": rows([[2, 1, 0], [0, 2, 0], [0, 0, 2]], (1, 1, 1)),
    "singular": rows([[1, 0, 0], [0, 1, 0], [0, 0, 0]], (0, 0, 4)),
    "negative pair and shear": rows([[-1, 0.3, 0], [0, -1, 0], [0, 0, 2]]),
    "random 1": random_affine(1),
    "random 2": random_affine(2),
}
BATCH = np.stack(list(MATRICES.values()))
EXPONENTS = [0.5, 2.0, -1.0, 1 / 3, 0.0, 2.75, -0.125]


def square(m):
    """The (..., 4, 4) form of (..., 4, 3) matrices."""
    column = np.broadcast_to(np.array([0, 0, 0, 1], np.float32), m.shape[:-1])
    return np.concatenate([m, column[..., None]], axis=-1)


@pytest.fixture(scope="module", params=[0, 1], ids=["mode 0", "mode 1"])
def mode_and_expected(request):
    return request.param, xfhost_pow(BATCH, EXPONENTS, request.param)


@pytest.mark.parametrize("name", MATRICES)
@pytest.mark.parametrize("k", range(len(EXPONENTS)))
def test_one_matrix_one_exponent(mode_and_expected, name, k):
    mode, expected = mode_and_expected
    i = list(MATRICES).index(name)
    result = xfcontrollers.pow(MATRICES[name], EXPONENTS[k], mode=mode)
    assert result.dtype == np.float32 and result.shape == (4, 3)
    assert_same_floats(result, expected[i, k])


@pytest.mark.parametrize("shape_of, expected_of", [
    (lambda b: b, lambda e: e),
    (square, square),
], ids=["(N, 4, 3)", "(N, 4, 4)"])
def test_batch_with_several_exponents(mode_and_expected, shape_of, expected_of):
    mode, expected = mode_and_expected
    result = xfcontrollers.pow(shape_of(BATCH), EXPONENTS, mode)
    assert result.dtype == np.float32
    assert_same_floats(result, expected_of(expected))


@pytest.mark.parametrize("k", [0, 3])
def test_batch_with_one_exponent(mode_and_expected, k):
    mode, expected = mode_and_expected
    assert_same_floats(xfcontrollers.pow(BATCH, EXPONENTS[k], mode), expected[:, k])


@pytest.mark.parametrize("u", [EXPONENTS, np.array(EXPONENTS), tuple(EXPONENTS)],
                         ids=["list", "array", "tuple"])
def test_one_matrix_several_exponents_as_any_sequence(mode_and_expected, u):
    mode, expected = mode_and_expected
    assert_same_floats(xfcontrollers.pow(BATCH[4], u, mode), expected[4])


@pytest.mark.parametrize("mode", [0, 1])
def test_a_list_of_exponents_gives_each_exponent_alone(mode):
    # Each matrix is decomposed once for the whole list; every result must still be that of
    # its exponent alone.
    together = xfcontrollers.pow(BATCH, EXPONENTS, mode)
    for k, u in enumerate(EXPONENTS):
        assert_same_floats(together[:, k], xfcontrollers.pow(BATCH, u, mode))


def test_one_square_matrix_keeps_its_form(mode_and_expected):
    mode, expected = mode_and_expected
    assert_same_floats(xfcontrollers.pow(square(BATCH[2]), 0.5, mode), square(expected[2, 0]))


@pytest.mark.parametrize("convert", [
    lambda m: m.astype(np.float64),
    lambda m: m.tolist(),
    lambda m: np.asfortranarray(m),
    lambda m: np.repeat(m, 2, axis=0)[::2],
], ids=["float64", "nested lists", "Fortran order", "strided"])
def test_other_layouts_of_the_same_floats_give_the_same_results(convert):
    assert_same_floats(xfcontrollers.pow(convert(BATCH), EXPONENTS),
                       xfcontrollers.pow(BATCH, EXPONENTS))


def test_integer_matrices_are_read_as_their_values():
    m = np.array([[0, 1, 0], [-1, 0, 0], [0, 0, 1], [2, 0, 0]])
    assert_same_floats(xfcontrollers.pow(m, 0.5), xfcontrollers.pow(m.astype(np.float32), 0.5))


@pytest.mark.parametrize("shape", [(2, 5), (1, 1, 10), (10, 1), (5, 2, 1)])
@pytest.mark.parametrize("u", [0.5, EXPONENTS], ids=["one exponent", "several"])
def test_any_batch_shape_keeps_its_leading_shape(shape, u):
    m = BATCH.reshape(*shape, 4, 3)
    flat = xfcontrollers.pow(BATCH, u)
    result = xfcontrollers.pow(m, u)
    assert result.shape == shape + flat.shape[1:]
    assert_same_floats(result.reshape(flat.shape), flat)
    assert_same_floats(xfcontrollers.pow(square(m), u).reshape(-1, *flat.shape[1:-1], 4),
                       square(flat))


def test_the_failing_matrix_of_any_batch_shape_is_named_by_its_index():
    m = square(BATCH.reshape(2, 5, 4, 3)).copy()
    m[1, 3, 2, 3] = 0.5
    with pytest.raises(ValueError, match=r"m\[1, 3, 2, 3\]: the last column"):
        xfcontrollers.pow(m, 0.5)
    m = BATCH.reshape(5, 2, 4, 3).astype(np.float64)
    m[4, 1, 0, 2] = 1e39
    with pytest.raises(ValueError, match=r"m\[4, 1, 0, 2\]: 1e\+39 is out of range"):
        xfcontrollers.pow(m, 0.5)


def test_an_empty_batch_gives_an_empty_result():
    assert xfcontrollers.pow(np.zeros((0, 4, 3)), [1.0, 2.0]).shape == (0, 2, 4, 3)


SHAPE_MESSAGE = r"m: expected an array .*shape \(\.\.\., 4, 3\) or \(\.\.\., 4, 4\)"


@pytest.mark.parametrize("m", [
    np.zeros((3, 3)), np.zeros(12), np.zeros((4, 5)), np.zeros((2, 4, 2)), np.zeros((1, 1, 4, 2)),
    np.zeros((4, 3), np.complex64), np.array([["a"] * 3] * 4), np.full((4, 3), True),
    np.array([[None] * 3] * 4), [[1, 2, 3]] * 3 + [[1, 2]], "1 0 0 0 1 0 0 0 1 0 0 0", 3.0,
], ids=["(3, 3)", "(12,)", "(4, 5)", "(2, 4, 2)", "4 dimensions", "complex", "strings",
        "booleans", "objects", "ragged", "text", "scalar"])
def test_matrices_of_a_wrong_shape_or_dtype_are_refused(m):
    with pytest.raises(ValueError, match=SHAPE_MESSAGE):
        xfcontrollers.pow(m, 0.5)


@pytest.mark.parametrize("last_column, where", [
    ([0, 0, 0, 2], r"m\[3, 3\]"), ([0, 0, 1, 1], r"m\[2, 3\]"), ([np.nan, 0, 0, 1], r"m\[0, 3\]"),
])
def test_a_square_matrix_needs_an_affine_last_column(last_column, where):
    m = square(BATCH[0])
    m[:, 3] = last_column
    with pytest.raises(ValueError, match=where + ".*0, 0, 0, 1"):
        xfcontrollers.pow(m, 0.5)


def test_the_failing_matrix_of_a_batch_is_named():
    batch = square(BATCH)
    batch[6, 1, 3] = 5
    with pytest.raises(ValueError, match=r"m\[6, 1, 3\]"):
        xfcontrollers.pow(batch, 0.5)


def test_a_finite_value_beyond_float_range_is_refused_as_xfhost_refuses_it():
    m = BATCH.astype(np.float64)
    m[3, 2, 1] = 1e39
    with pytest.raises(ValueError, match=r"m\[3, 2, 1\]: 1e\+39 is out of range for a float"):
        xfcontrollers.pow(m, 0.5)


def test_non_finite_values_are_powered_as_xfhost_powers_them():
    m = BATCH[:2].copy()
    m[0, 3, 0], m[1, 1, 1] = np.inf, np.nan
    with pytest.warns(RuntimeWarning, match="14 results are not finite; the first for matrix 0"):
        assert_same_floats(xfcontrollers.pow(m, EXPONENTS), xfhost_pow(m, EXPONENTS))


def test_results_that_are_not_finite_give_one_runtime_warning_with_their_count():
    singular = rows([[1, 0, 0], [0, 1, 0], [0, 0, 0]])
    m = np.stack([BATCH[0], singular, singular])
    with pytest.warns(RuntimeWarning) as caught:
        result = xfcontrollers.pow(m, [1.0, -1.0, 0.5])
    assert len(caught) == 1
    message = str(caught[0].message)
    assert "2 results are not finite" in message and "matrix 1 to the power -1.0" in message
    assert not np.isfinite(result[1, 1]).all() and np.isfinite(result[1, 0]).all()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        xfcontrollers.pow(BATCH, [0.5, 2.0])  # all finite: no warning
        with pytest.raises(RuntimeWarning):
            xfcontrollers.pow(singular, -1.0)


@pytest.mark.parametrize("u", [[[0.5]], "0.5", [0.5, "x"], 1j, [True]],
                         ids=["2-d", "text", "mixed", "complex", "booleans"])
def test_exponents_must_be_numbers_or_a_flat_sequence(u):
    with pytest.raises(ValueError, match="u: expected a number or a 1-d sequence of numbers"):
        xfcontrollers.pow(BATCH, u)


@pytest.mark.parametrize("mode", [2, -1])
def test_mode_is_0_or_1(mode):
    with pytest.raises(ValueError, match="mode: expected 0 or 1"):
        xfcontrollers.pow(BATCH, 0.5, mode)


def test_any_number_of_jobs_gives_the_same_bits():
    batch = np.random.default_rng(11).normal(size=(37, 4, 3)).astype(np.float32)
    alone = xfcontrollers.pow(batch, [0.5, -1.25, 3.0])
    for jobs in (2, 5, 64, 0):
        assert xfcontrollers.pow(batch, [0.5, -1.25, 3.0], jobs=jobs).tobytes() == alone.tobytes()
    assert xfcontrollers.pow(batch[:1], 0.5, jobs=8).tobytes() == alone[:1, 0].tobytes()


def test_jobs_is_0_or_more():
    with pytest.raises(ValueError, match="jobs: expected 0"):
        xfcontrollers.pow(BATCH, 0.5, jobs=-1)


def mixed_batch(count):
    """`count` matrices: random ones among half turns and singular ones, with NaN and infinite
    matrices at different places of the vector lanes' groups."""
    m = np.random.default_rng(23).normal(size=(count, 4, 3)).astype(np.float32)
    m[::9] = MATRICES["half turn"]
    m[4::11, 2] = 0
    m[5, 1, 1], m[70, 3, 0], m[131, 0, 2] = np.nan, np.inf, -np.inf
    return m


@pytest.mark.parametrize("mode", [0, 1])
@pytest.mark.parametrize("jobs", [1, 3])
@pytest.mark.parametrize("shape", [(611,), (13, 47)], ids=["(611,)", "(13, 47)"])
def test_each_matrix_of_a_batch_gives_what_it_gives_alone(mode, jobs, shape):
    # The batch is decomposed many matrices at a time, side by side; neither a matrix's place
    # among them nor its neighbours (NaN, say) may change a bit of its results.
    m = mixed_batch(611)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        together = xfcontrollers.pow(m.reshape(*shape, 4, 3), EXPONENTS, mode, jobs)
        alone = np.stack([xfcontrollers.pow(one, EXPONENTS, mode) for one in m])
    assert together.shape == shape + alone.shape[1:]
    assert together.tobytes() == alone.tobytes()
