# Imports an exported glTF file into Blender and compares the world matrix of every node's
# shape, at every frame and halfway between frames, with what `xfhost eval` gives.
#
#   blender -b --factory-startup --python blender_roundtrip.py -- FILE SCENE XFHOST [--flat]
#
# FILE was exported from SCENE with `xfhost export` (default range, --up z); XFHOST is the
# program. --flat: FILE holds the one-node form, so the objects are the nodes themselves.

import itertools
import json
import math
import struct
import subprocess
import sys

import numpy

# The import follows docs/export-gltf.md step by step: Blender 3.4's importer still uses
# numpy.bool, which NumPy 1.24 removed, so it is put back first.
numpy.bool = bool

import bpy  # noqa: E402

FRAME_TOLERANCE = 1e-5  # of (1 + the largest entry)
HALFWAY_SLACK = 1e-3  # of (1 + the largest entry), beyond twice the average's distance


def run_json(command):
    return json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)


def host_values(xfhost, scene, node, start, end, step):
    """Tick -> matrix (4 rows of 3, row-vector form) from xfhost eval."""
    rows = run_json([xfhost, "eval", scene, "--node", node, "--range", f"{start}:{end}:{step}",
                     "--format", "json"])
    return {row["time"]: row["matrix"] for row in rows}


def as_host_matrix(world):
    """Blender's column-vector 4x4 as the host's 4 rows of 3."""
    return [[world[c][r] for c in range(3)] for r in range(4)]


def largest_difference(a, b):
    return max(abs(a[r][c] - b[r][c]) for r in range(4) for c in range(3))


def largest_entry(a):
    return max(abs(a[r][c]) for r in range(4) for c in range(3))


def average(a, b):
    return [[(a[r][c] + b[r][c]) / 2 for c in range(3)] for r in range(4)]


def column_form(m):
    """The host's rows as (A, t) with A·x + t, as numpy arrays."""
    return numpy.array(m[:3], dtype=float).T, numpy.array(m[3], dtype=float)


def decompositions(a):
    """Every (U, scale, V) with a = U·diag(scale)·Vᵀ and U, V rotations."""
    u, s, vt = numpy.linalg.svd(a)
    v = vt.T
    found = []
    for order in itertools.permutations(range(3)):
        for v_signs in itertools.product((1, -1), repeat=3):
            vv = v[:, order] * v_signs
            if numpy.linalg.det(vv) < 0:
                continue
            for u_signs in itertools.product((1, -1), repeat=3):
                uu = u[:, order] * u_signs
                if numpy.linalg.det(uu) > 0:
                    found.append((uu, s[list(order)] * v_signs * u_signs, vv))
    return found


def quaternion(r):
    w = numpy.sqrt(max(0.0, 1 + r[0, 0] + r[1, 1] + r[2, 2])) / 2
    x = numpy.copysign(numpy.sqrt(max(0.0, 1 + r[0, 0] - r[1, 1] - r[2, 2])) / 2, r[2, 1] - r[1, 2])
    y = numpy.copysign(numpy.sqrt(max(0.0, 1 - r[0, 0] + r[1, 1] - r[2, 2])) / 2, r[0, 2] - r[2, 0])
    z = numpy.copysign(numpy.sqrt(max(0.0, 1 - r[0, 0] - r[1, 1] + r[2, 2])) / 2, r[1, 0] - r[0, 1])
    return numpy.array([x, y, z, w])


def rotation(q):
    x, y, z, w = q / numpy.linalg.norm(q)
    return numpy.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def halfway(qa, qb):
    """Blender's playback of a LINEAR rotation: the normalised mean, the short way."""
    return rotation(qa + qb if qa @ qb >= 0 else qa - qb)


def best_possible(a, b, mid):
    """The least halfway distance that any choice of the two-node decomposition at both
    frames gives: near-equal singular values can turn the singular vectors so fast within
    one frame that no sampled decomposition plays back within the allowance."""
    (la, ta), (lb, tb), (lm, tm) = column_form(a), column_form(b), column_form(mid)
    translation = numpy.abs((ta + tb) / 2 - tm).max()
    first = [(quaternion(u), s, quaternion(v.T)) for u, s, v in decompositions(la)]
    second = [(quaternion(u), s, quaternion(v.T)) for u, s, v in decompositions(lb)]
    best = float("inf")
    for qu, s, qv in first:
        for ru, r, rv in second:
            played = halfway(qu, ru) @ numpy.diag((s + r) / 2) @ halfway(qv, rv)
            best = min(best, numpy.abs(played - lm).max())
    return max(best, translation)


def world_at(obj, frame, subframe):
    scene = bpy.context.scene
    scene.frame_set(frame, subframe=subframe)
    evaluated = obj.evaluated_get(bpy.context.evaluated_depsgraph_get())
    return as_host_matrix(evaluated.matrix_world)


def check_node(obj, values, tpf, first, last):
    """(largest frame error share, largest halfway share of the allowance, failures)."""
    failures = []
    notes = []
    frame_worst = 0.0
    halfway_worst = 0.0
    for f in range(first, last + 1):
        expected = values[f * tpf]
        share = largest_difference(world_at(obj, f, 0.0), expected) / (1 + largest_entry(expected))
        frame_worst = max(frame_worst, share)
        if share > FRAME_TOLERANCE:
            failures.append(f"frame {f}: off by {share:.3g} of (1 + largest entry)")
    for f in range(first, last):
        mid = values[f * tpf + tpf // 2]
        scale = 1 + largest_entry(mid)
        allowance = 2 * largest_difference(average(values[f * tpf], values[(f + 1) * tpf]), mid)
        allowance += HALFWAY_SLACK * scale
        distance = largest_difference(world_at(obj, f, 0.5), mid)
        halfway_worst = max(halfway_worst, distance / allowance)
        if distance <= allowance:
            continue
        best = best_possible(values[f * tpf], values[(f + 1) * tpf], mid)
        line = f"frame {f}.5: off by {distance:.4g}, allowed {allowance:.4g}; best possible {best:.4g}"
        if distance <= best * (1 + 1e-3) + 1e-6 * scale:
            notes.append(line)
        else:
            failures.append(line)
    return frame_worst, halfway_worst, failures, notes


def gltf_json(path):
    """The JSON part of a .gltf file, or of a .glb file's first chunk."""
    data = open(path, "rb").read()
    if data[:4] != b"glTF":
        return json.loads(data)
    length, kind = struct.unpack_from("<II", data, 12)
    assert kind == 0x4E4F534A, "the first chunk of a .glb file is its JSON"
    return json.loads(data[20:20 + length])


def set_frame_rate(scene, frames_per_second):
    """Blender's rate is fps / fps_base with an integer fps: the documented setting."""
    scene.render.fps = math.ceil(frames_per_second)
    scene.render.fps_base = scene.render.fps / frames_per_second


def shape_names(document, flat):
    """Scene node name -> the name of the glTF node that shows its shape."""
    nodes = document["nodes"]
    roots = document["scenes"][document.get("scene", 0)]["nodes"]
    if flat:
        return {nodes[i]["name"]: nodes[i]["name"] for i in roots}
    return {nodes[i]["name"]: nodes[nodes[i]["children"][0]]["name"] for i in roots}


def main(argv):
    args = argv[argv.index("--") + 1:]
    path, scene_path, xfhost = args[0], args[1], args[2]
    flat = "--flat" in args[3:]
    described = run_json([xfhost, "load", scene_path])
    key_times = [key["time"] for node in described["nodes"] for key in node["keys"]]
    start, end = min(key_times), max(key_times)
    tpf = described.get("ticks_per_frame", 160)
    if 4800 % tpf or tpf % 2:
        print(f"{scene_path}: ticks per frame {tpf} must divide 4800 and be even for this check")
        return 1
    document = gltf_json(path)
    rate = document["scenes"][document.get("scene", 0)].get("extras", {})
    if rate.get("ticks_per_frame") != tpf or rate.get("frames_per_second") != 4800 / tpf:
        print(f"{path}: the scene's extras give {rate}, not the scene's {tpf} ticks per frame")
        return 1
    scene = bpy.context.scene
    set_frame_rate(scene, rate["frames_per_second"])
    bpy.ops.import_scene.gltf(filepath=path)
    shapes = shape_names(document, flat)
    first = -(-start // tpf)
    last = end // tpf
    failed = False
    for node in described["nodes"]:
        name = shapes[node["name"]]
        obj = bpy.data.objects.get(name)
        if obj is None:
            print(f"{path}: no object named {name} after the import")
            failed = True
            continue
        values = host_values(xfhost, scene_path, node["name"], first * tpf, last * tpf, tpf // 2)
        frame_worst, halfway_worst, failures, notes = check_node(obj, values, tpf, first, last)
        print(f"{path}: {name}: frames {first}-{last}: largest frame error "
              f"{frame_worst:.3g} of (1 + largest entry) (limit {FRAME_TOLERANCE:g}); halfway, "
              f"at most {halfway_worst:.3f} of the allowance; {len(notes)} halfway point(s) "
              f"beyond it at the best any decomposition allows, {len(failures)} failing")
        for note in notes:
            print(f"  at the best possible: {note}")
        for failure in failures[:10]:
            print(f"  FAILED: {failure}")
        failed = failed or bool(failures)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
