"""A batch power leaves the interpreter to other threads while it runs."""

import sys
import threading

import numpy as np

from xfhost_tools import assert_same_floats
import xfcontrollers


def test_python_code_runs_in_another_thread_during_a_batch_pow():
    batch = np.random.default_rng(7).normal(size=(3000, 4, 3)).astype(np.float32)
    expected = xfcontrollers.pow(batch, 0.5)
    go = threading.Event()
    progress = []

    def count():
        go.wait()
        progress.append(sum(i * i for i in range(1000)))

    # With a switch interval this long the interpreter never takes the GIL from a thread that
    # holds it: the counting thread can run only while pow has let the GIL go.
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        counter = threading.Thread(target=count)
        counter.start()
        go.set()
        results = []
        for _ in range(50):
            results.append(xfcontrollers.pow(batch, 0.5))
            if progress:
                break
        ran_during_pow = bool(progress)
        counter.join()
    finally:
        sys.setswitchinterval(interval)
    assert ran_during_pow
    assert progress == [332833500]
    for result in results:
        assert_same_floats(result, expected)


def test_concurrent_batches_each_get_their_own_results():
    generator = np.random.default_rng(8)
    batches = [generator.normal(size=(500, 4, 3)).astype(np.float32) for _ in range(4)]
    modes = [0, 1, 0, 1]
    expected = [xfcontrollers.pow(b, [0.5, -1.5], m) for b, m in zip(batches, modes)]
    results = [None] * 4

    def work(i):
        results[i] = xfcontrollers.pow(batches[i], [0.5, -1.5], modes[i])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for result, want in zip(results, expected):
        assert_same_floats(result, want)
