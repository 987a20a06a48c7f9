"""Key one node with each controller through the same keys, evaluate both over the key range
frame by frame and plot the translation and the rotation angle against time, linear beside
smooth.

    PYTHONPATH=build/release/python python3 examples/python/key_and_plot.py --out motion.png
"""

import argparse

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import xfcontrollers  # noqa: E402

TICKS_PER_SECOND = 4800


def turn(degrees, translation, scale=1.0):
    """A turn about z with a uniform scale, then a translation, in the host's row layout."""
    a = np.radians(degrees)
    c, s = np.cos(a) * scale, np.sin(a) * scale
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, scale], translation], np.float32)


KEYS = [
    (0, turn(0, [0, 0, 0])),
    (4800, turn(120, [4, 1, 0], 1.5)),
    (9600, turn(200, [6, -2, 1])),
    (14400, turn(330, [2, 0, 3], 0.8)),
]


def keyed_scene():
    scene = xfcontrollers.Scene()
    for name, controller in [("linear", "Linear Transform"), ("smooth", "Smooth Transform")]:
        node = scene.add_node(name, controller)
        for t, m in KEYS:
            node.set_key(t, m)
    return scene


def rotation_degrees(matrices):
    """The turn about z of each matrix, unwrapped so that it runs on past 180 degrees."""
    return np.degrees(np.unwrap(np.arctan2(matrices[:, 0, 1], matrices[:, 0, 0])))


def plot(scene, path):
    figure, axes = plt.subplots(2, len(scene.nodes), sharex=True, sharey="row",
                                figsize=(11, 6), squeeze=False)
    key_seconds = np.array([t for t, _ in KEYS]) / TICKS_PER_SECOND
    for column, node in enumerate(scene.nodes):
        times = node.frames()
        values = node.evaluate(times)
        keys = node.evaluate([t for t, _ in KEYS])
        seconds = times / TICKS_PER_SECOND
        top, bottom = axes[0, column], axes[1, column]
        for axis, name in enumerate("xyz"):
            line, = top.plot(seconds, values[:, 3, axis], label=name)
            top.plot(key_seconds, keys[:, 3, axis], "o", color=line.get_color())
        bottom.plot(seconds, rotation_degrees(values))
        bottom.plot(key_seconds, rotation_degrees(keys), "o", color="black")
        top.set_title(node.controller)
        top.legend(title="translation", loc="upper left")
        bottom.set_xlabel("time (s)")
    axes[0, 0].set_ylabel("translation")
    axes[1, 0].set_ylabel("rotation about z (degrees)")
    figure.tight_layout()
    figure.savefig(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default="key_and_plot.png", help="picture to write")
    parser.add_argument("--scene", help="also save the scene file here")
    args = parser.parse_args()
    scene = keyed_scene()
    if args.scene:
        scene.save(args.scene)
    plot(scene, args.out)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
