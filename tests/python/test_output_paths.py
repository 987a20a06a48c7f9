"""Scene.save, Scene.export_gltf and Scene.render take an output path as xfhost's commands do:
a regular file is replaced and keeps its mode, a link's target is written and the link stays,
a FIFO or a device takes the bytes where it is, a folder is refused."""

import os
import stat
import subprocess

import numpy as np
import pytest

import xfcontrollers

WRITERS = {
    "save": ("out.json", lambda scene, path: scene.save(path)),
    "export_gltf": ("out.glb", lambda scene, path: scene.export_gltf(path)),
    # PNG: the SVG names its surfaces by a count that goes on within a process.
    "render": ("out.png", lambda scene, path: scene.render(path)),
}


@pytest.fixture(params=sorted(WRITERS))
def writer(request, tmp_path):
    """(write, place): write(path) writes the scene there; place(kind) is OUT in a new folder
    of that kind, named as the reference the writer wrote first, which write.expected holds."""
    scene = xfcontrollers.Scene()
    box = scene.add_node("box", "Smooth Transform")
    box.set_key(0, np.eye(4, 3))
    box.set_key(960, [[0, 1, 0], [-1, 0, 0], [0, 0, 1], [1, 2, 3]])
    name, write_to = WRITERS[request.param]

    def place(kind):
        (tmp_path / kind).mkdir(exist_ok=True)
        return tmp_path / kind / name

    def write(path):
        write_to(scene, path)

    write(place("reference"))
    write.expected = place("reference").read_bytes()
    return write, place


def test_a_regular_file_is_replaced_and_keeps_its_mode(writer):
    write, place = writer
    out = place("regular")
    out.write_text("old")
    out.chmod(0o600)
    write(out)
    assert out.read_bytes() == write.expected
    assert stat.S_IMODE(out.stat().st_mode) == 0o600
    assert os.listdir(out.parent) == [out.name]


def test_a_links_target_is_written_and_the_link_stays(writer):
    write, place = writer
    target, link = place("targets"), place("links")
    target.write_text("old")
    link.symlink_to(os.path.join("..", "targets", target.name))
    write(link)
    assert link.is_symlink()
    assert target.read_bytes() == write.expected
    assert os.listdir(target.parent) == [target.name]


def test_a_fifo_gives_its_reader_the_bytes(writer):
    write, place = writer
    out = place("fifo")
    os.mkfifo(out)
    # The reader is another process, as the GIL is held while the bytes are written. Its read
    # end is opened here, so that it is there when the writer opens the FIFO; a write end held
    # until then keeps it from seeing the end before.
    read_end = os.open(out, os.O_RDONLY | os.O_NONBLOCK)
    held = os.open(out, os.O_WRONLY)
    os.set_blocking(read_end, True)
    received = out.parent / "received"
    with open(received, "wb") as sink:
        reader = subprocess.Popen(["cat"], stdin=read_end, stdout=sink)
    os.close(read_end)
    try:
        write(out)
    finally:
        os.close(held)
        reader.wait()
    assert received.read_bytes() == write.expected
    assert stat.S_ISFIFO(os.lstat(out).st_mode)


def test_a_fifo_without_a_reader_is_refused(writer):
    write, place = writer
    out = place("fifo")
    os.mkfifo(out)
    with pytest.raises(OSError, match="the FIFO has no reader"):
        write(out)
    assert stat.S_ISFIFO(os.lstat(out).st_mode)


def test_a_character_device_is_written_and_stays(writer):
    """A private copy of /dev/null, never /dev itself."""
    write, place = writer
    out = place("device")
    null = os.makedev(1, 3)
    try:
        os.mknod(out, stat.S_IFCHR | 0o666, null)
        os.close(os.open(out, os.O_WRONLY))
    except PermissionError as error:
        pytest.skip(f"no device of our own here: {error}")
    write(out)
    status = os.lstat(out)
    assert stat.S_ISCHR(status.st_mode) and status.st_rdev == null
    assert os.listdir(out.parent) == [out.name]


def test_a_folder_is_refused(writer):
    write, place = writer
    out = place("folder")
    out.mkdir()
    with pytest.raises(OSError, match="cannot write over a folder"):
        write(out)
    assert out.is_dir()
