"""Bad scene JSON, damaged scene files and unreadable or unwritable paths: the errors xfhost
gives, as Python exceptions, with nothing left behind."""

import json
import os

import numpy as np
import pytest

from xfhost_tools import run_xfhost, xfhost_error
import xfcontrollers

KEY = {"time": 0, "matrix": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]}


def node(**fields):
    return {"name": "n", "controller": "Linear Transform", "keys": [KEY], **fields}


BAD_JSON = {
    "not JSON": "{",
    "top level array": "[]",
    "no nodes": "{}",
    "unknown field": json.dumps({"nodes": [], "speed": 1}),
    "ticks per frame 0": json.dumps({"ticks_per_frame": 0, "nodes": []}),
    "unknown class": json.dumps({"nodes": [node(controller="TCB")]}),
    "empty name": json.dumps({"nodes": [node(name="")]}),
    "same name twice": json.dumps({"nodes": [node(), node()]}),
    "bad out of range": json.dumps({"nodes": [node(out_of_range={"before": "bounce"})]}),
    "short row": json.dumps({"nodes": [node(keys=[{"time": 0, "matrix": [[1, 0]] * 4}])]}),
    "text element": json.dumps(
        {"nodes": [node(keys=[{"time": 0, "matrix": [[1, 0, "0"]] + KEY["matrix"][1:]}])]}),
    "element beyond float": json.dumps(
        {"nodes": [node(keys=[{"time": 0, "matrix": [[1e39, 0, 0]] + KEY["matrix"][1:]}])]}),
    "time beyond 32 bits": json.dumps({"nodes": [node(keys=[dict(KEY, time=2**31)])]}),
    "time and frame": json.dumps({"nodes": [node(keys=[dict(KEY, frame=1)])]}),
    "two keys at one time": json.dumps({"nodes": [node(keys=[KEY, KEY])]}),
}


def listing(folder):
    return sorted(os.listdir(folder))


@pytest.mark.parametrize("text", BAD_JSON.values(), ids=BAD_JSON.keys())
def test_bad_scene_json_raises_the_message_of_xfhost(tmp_path, text):
    path = tmp_path / "bad.json"
    path.write_text(text)
    with pytest.raises(ValueError) as raised:
        xfcontrollers.Scene.load(path)
    message = str(raised.value)
    assert message == xfhost_error("load", path)
    assert message.startswith(str(path) + ": ")
    assert listing(tmp_path) == ["bad.json"]


@pytest.mark.parametrize("text", BAD_JSON.values(), ids=BAD_JSON.keys())
def test_bad_scene_json_text_names_the_string(tmp_path, text):
    path = tmp_path / "bad.json"
    path.write_text(text)
    with pytest.raises(ValueError) as raised:
        xfcontrollers.Scene.from_json(text)
    assert str(raised.value) == xfhost_error("load", path).replace(str(path), "<string>", 1)


@pytest.fixture(scope="module")
def good_scene_bytes(tmp_path_factory):
    scene = xfcontrollers.Scene()
    for name, controller in [("a", "Linear Transform"), ("b", "Smooth Transform")]:
        n = scene.add_node(name, controller)
        for t in (0, 2400, 4800):
            n.set_key(t, np.eye(4, 3) * (1 + t / 4800))
    path = tmp_path_factory.mktemp("good") / "good.xfs"
    scene.save(path)
    return path.read_bytes()


def flipped(data, offset):
    damaged = bytearray(data)
    damaged[offset] ^= 0xA5
    return bytes(damaged)


def damaged_files(data):
    yield "header only", data[:8]
    yield "magic only", data[:4]
    yield "version 2", data[:4] + (2).to_bytes(4, "little") + data[8:]
    yield "cut in the last chunk", data[:-3]
    yield "cut in a chunk header", data[:12]
    yield "length beyond the end", data[:12] + (2**31).to_bytes(4, "little") + data[16:]
    yield "unknown flag bits", data[:10] + b"\x02\x00" + data[12:]
    for offset in range(8, len(data), max(1, len(data) // 40)):
        yield f"byte {offset} flipped", flipped(data, offset)


def test_damaged_scene_files_fail_or_load_exactly_as_in_xfhost(tmp_path, good_scene_bytes):
    failures = 0
    for name, data in damaged_files(good_scene_bytes):
        path = tmp_path / "damaged.xfs"
        path.write_bytes(data)
        xfhost = run_xfhost("load", path, check=False)
        try:
            scene = xfcontrollers.Scene.load(path)
        except ValueError as error:
            failures += 1
            assert xfhost.returncode == 2, name
            assert xfhost.stderr == f"xfhost load: {error}\n", name
            assert str(error).startswith(f"{path}: "), name
        else:
            assert xfhost.returncode == 0, name
            assert scene.to_json() == xfhost.stdout, name
        assert listing(tmp_path) == ["damaged.xfs"], name
    assert failures >= 7


@pytest.mark.parametrize("make", [
    lambda folder: folder / "missing.json",
    lambda folder: folder,
], ids=["missing file", "a folder"])
def test_a_file_that_cannot_be_read_raises_oserror(tmp_path, make):
    path = make(tmp_path)
    with pytest.raises(OSError) as raised:
        xfcontrollers.Scene.load(path)
    assert not isinstance(raised.value, ValueError)
    assert str(raised.value) == xfhost_error("load", path)


@pytest.mark.parametrize("target", ["no such folder/scene.xfs", "."],
                         ids=["missing folder", "over a folder"])
def test_a_save_that_fails_raises_oserror_and_leaves_nothing(tmp_path, target):
    scene = xfcontrollers.Scene()
    scene.add_node("n").set_key(0, np.eye(4, 3))
    before = listing(tmp_path)
    with pytest.raises(OSError, match="cannot"):
        scene.save(tmp_path / target)
    assert listing(tmp_path) == before


def test_a_save_replaces_the_old_file_whole(tmp_path):
    path = tmp_path / "scene.xfs"
    path.write_bytes(b"old")
    scene = xfcontrollers.Scene()
    scene.add_node("n").set_key(0, np.eye(4, 3))
    scene.save(path)
    assert listing(tmp_path) == ["scene.xfs"]
    assert xfcontrollers.Scene.load(path).to_json() == scene.to_json()


@pytest.mark.parametrize("name", ["scene.json", "SCENE.JSON", "scene.xfs", "scene.XFS"])
def test_save_writes_the_format_its_extension_names(tmp_path, name):
    scene = xfcontrollers.Scene()
    scene.add_node("n").set_key(0, np.eye(4, 3))
    scene.save(tmp_path / name)
    written = (tmp_path / name).read_bytes()
    if name.lower().endswith(".json"):
        assert written.decode() == scene.to_json()
    else:
        assert written[:4] == b"XFSC"
    assert xfcontrollers.Scene.load(tmp_path / name).to_json() == scene.to_json()


@pytest.mark.parametrize("name", ["scene.scene", "scene", "scene.png"])
def test_save_refuses_other_extensions_and_writes_nothing(tmp_path, name):
    scene = xfcontrollers.Scene()
    with pytest.raises(ValueError, match=r"\.json .*\.xfs"):
        scene.save(tmp_path / name)
    assert listing(tmp_path) == []


def _scene_with_node():
    scene = xfcontrollers.Scene()
    scene.add_node("n", "Linear Transform").set_key(0, np.eye(4, 3))
    return scene


BAD_CALLS = {
    "ticks_per_frame float": (lambda s: setattr(s, "ticks_per_frame", 24.0), "ticks_per_frame"),
    "ticks_per_frame text": (lambda s: setattr(s, "ticks_per_frame", "24"), "ticks_per_frame"),
    "ticks_per_frame bool": (lambda s: setattr(s, "ticks_per_frame", True), "ticks_per_frame"),
    "add_node name": (lambda s: s.add_node(3), "name"),
    "add_node controller": (lambda s: s.add_node("m", None), "controller"),
    "load a number": (lambda s: xfcontrollers.Scene.load(3), "path"),
    "load bytes": (lambda s: xfcontrollers.Scene.load(b"scene.json"), "path"),
    "from_json bytes": (lambda s: xfcontrollers.Scene.from_json(b"{}"), "text"),
    "save None": (lambda s: s.save(None), "path"),
    "nodes by float": (lambda s: s.nodes[1.5], "nodes"),
    "use_module a list": (lambda s: xfcontrollers.use_module([]), "path"),
    "set_key time": (lambda s: s.nodes["n"].set_key("0", np.eye(4, 3)), "time"),
    "set_key matrix": (lambda s: s.nodes["n"].set_key(0, "eye"), "matrix"),
    "evaluate": (lambda s: s.nodes["n"].evaluate(0.5), "time"),
    "out_of_range": (lambda s: setattr(s.nodes["n"], "out_of_range", 3), "out_of_range"),
    "pow mode": (lambda s: xfcontrollers.pow(np.eye(4, 3), 1, "0"), "mode"),
}


@pytest.mark.parametrize("name", sorted(BAD_CALLS))
def test_bad_arguments_raise_in_the_modules_words(name):
    call, argument = BAD_CALLS[name]
    with pytest.raises((TypeError, ValueError)) as raised:
        call(_scene_with_node())
    message = str(raised.value)
    assert "incompatible" not in message and "Invoked with" not in message, message
    assert message.startswith(argument), message
