"""The affine matrix power engine and the transform controllers, with NumPy arrays."""

from __future__ import annotations

import os
from typing import Iterator, Sequence, SupportsIndex, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

_Matrices = npt.ArrayLike
_Ticks = Union[SupportsIndex, Sequence[SupportsIndex], npt.NDArray[np.integer]]
_Path = Union[str, os.PathLike[str]]

__version__: str

def pow(m: _Matrices, u: Union[float, Sequence[float], npt.NDArray[np.floating]],
        mode: int = 0, jobs: int = 1) -> npt.NDArray[np.float32]:
    """Raise (4, 3) / (4, 4) matrices, one or a batch (..., 4, 3 or 4), to one exponent
    or to K exponents, over `jobs` threads (0: one a core); float32 results bit-identical
    to `xfhost pow`."""

def use_module(path: _Path) -> None:
    """Open the controller module at `path` and use it for scenes made from now on."""

def set_kept_memory(bytes: SupportsIndex) -> None:
    """Set the bytes the controllers of all scenes may keep to evaluate fast."""

def kept_memory() -> Tuple[int, int]:
    """(bytes kept now, budget)."""

def module_path() -> str:
    """The path of the controller module that new scenes use."""

class Node:
    """A node of a Scene and its transform controller; threads may share it."""

    @property
    def name(self) -> str: ...
    @property
    def controller(self) -> str:
        """"Linear Transform" or "Smooth Transform"."""
    @property
    def out_of_range(self) -> Tuple[str, str]:
        """(before, after), each a scene JSON name such as "constant" or "cycle"."""
    @out_of_range.setter
    def out_of_range(self, value: Tuple[str, str]) -> None: ...
    @property
    def keys(self) -> list[Tuple[int, npt.NDArray[np.float32]]]:
        """(time in ticks, (4, 3) matrix) for every key, in time order."""
    def set_key(self, time: SupportsIndex, matrix: _Matrices) -> None: ...
    def remove_key(self, time: SupportsIndex) -> None: ...
    @overload
    def evaluate(self, times: SupportsIndex) -> npt.NDArray[np.float32]: ...
    @overload
    def evaluate(self, times: _Ticks) -> npt.NDArray[np.float32]: ...
    def frames(self) -> npt.NDArray[np.int64]:
        """Tick times of the whole frames from the first key to the last."""

class NodeList:
    """The nodes of a Scene: a sequence, also looked up by name."""

    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> Node: ...
    @overload
    def __getitem__(self, name: str) -> Node: ...
    def __contains__(self, name: str) -> bool: ...
    def __iter__(self) -> Iterator[Node]: ...
    def names(self) -> list[str]: ...

class Scene:
    """Nodes with live controllers of the module, driven as xfhost drives them.

    Threads may share a scene: evaluate, export_gltf, render, save and to_json see it
    whole, and changes from other threads wait for them to end."""

    def __init__(self) -> None: ...
    @staticmethod
    def load(path: _Path) -> Scene:
        """A scene JSON file or a scene file; OSError if unreadable, ValueError if bad."""
    @staticmethod
    def from_json(text: str) -> Scene: ...
    def to_json(self) -> str: ...
    def save(self, path: _Path) -> None:
        """Write the scene as xfhost writes its files; OSError when it cannot be written."""
    ticks_per_frame: int
    @property
    def nodes(self) -> NodeList: ...
    def add_node(self, name: str, controller: str = "Smooth Transform") -> Node: ...
    def remove_node(self, name: str) -> None: ...
    def export_gltf(self, path: _Path, nodes: Union[str, Sequence[str], None] = None,
                    range: Union[Tuple[int, int], None] = None, step: Union[int, None] = None,
                    frames: bool = False, shift_to_zero: bool = False, up: str = "z",
                    flat: bool = False, strict: bool = False, jobs: int = 0) -> None:
        """Write the motion to glTF 2.0, as `xfhost export` does."""
    def render(self, path: _Path, nodes: Union[str, Sequence[str], None] = None,
               range: Union[Tuple[int, int], None] = None, frames: bool = False,
               view: str = "iso", size: Tuple[int, int] = (960, 720), strips: bool = True,
               graph: bool = False, channels: Union[str, Sequence[str], None] = None) -> None:
        """Draw the motion to a .png or .svg picture, as `xfhost render` does; with graph,
        the channels ("matrix", "translation", "rotation", "scale", "shear") against time."""
    def view(self, path: _Path, nodes: Union[str, Sequence[str], None] = None,
             shift_to_zero: bool = False, up: str = "z", flat: bool = False,
             jobs: int = 0) -> None:
        """Write the motion as one HTML file that plays it offline, as `xfhost view` does."""
    def evaluate(self, times: _Ticks, jobs: int = 0) -> npt.NDArray[np.float32]:
        """(nodes, T, 4, 3): every node at every tick, the nodes spread over threads."""

# The glTF export's splits, for rigs of nodes that hold only translation, rotation and scale.
# Quaternions are (w, x, y, z); matrices in the host's row layout, in the scene's own axes.
_Split = Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64], npt.NDArray[np.float64],
               npt.NDArray[np.float64]]

def split_exact(matrices: _Matrices) -> _Split:
    """(translation, outer U, scale Σ, inner Vᵀ) per matrix: the two-node form of
    `xfhost export`, each decomposition nearest the one before."""

def split_flat(matrices: _Matrices) -> _Split:
    """(translation, rotation, scale, residual) per matrix: the one-node form of
    `xfhost export --flat`; residual is how far it strays (shear is lost)."""

class ExactSplitter:
    """The two-node split one matrix at a time, each nearest the one before."""

    def __init__(self) -> None: ...
    def next(self, matrix: _Matrices) -> _Split: ...
    def copy(self) -> ExactSplitter: ...

class LiveBatch:
    """Live playback of many nodes in one call a frame: each entry a Node (of any Scene)
    split in the two-node form, following its own previous pose, or in the flat form."""

    def __init__(self) -> None: ...
    def assign(self, keys: Sequence[SupportsIndex], nodes: Sequence[Node],
               flats: Sequence[bool]) -> None:
        """Set the entries; one whose key names the same node as before keeps its split
        state, any other starts afresh."""
    def pose(self, time: SupportsIndex) -> Tuple[
            npt.NDArray[np.float64], npt.NDArray[np.float64], npt.NDArray[np.float64],
            npt.NDArray[np.float64], npt.NDArray[np.bool_]]:
        """(translation (N, 3), outer (N, 4), scale (N, 3), inner (N, 4), finite (N,)):
        every entry at tick `time`, as Node.evaluate and ExactSplitter.next (or split_flat)
        give it; rows that are not finite are zeros, their state kept."""
    def keys(self) -> list[int]: ...
    def __len__(self) -> int: ...
