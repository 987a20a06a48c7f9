"""Blender frames and the controllers' ticks (4800 a second), as `xfhost eval --frames` maps
them: frame f is tick f·4800/(fps/fps_base), rounded to the nearest whole tick."""

import math

TICKS_PER_SECOND = 4800
TICK_MIN, TICK_MAX = -2**31, 2**31 - 1


def ticks_per_frame(scene):
    return TICKS_PER_SECOND / (scene.render.fps / scene.render.fps_base)


def frame_to_tick(scene, frame):
    """The tick of a (possibly fractional) frame; ValueError beyond the 32-bit tick range."""
    tick = math.floor(frame * TICKS_PER_SECOND / (scene.render.fps / scene.render.fps_base) + 0.5)
    if not TICK_MIN <= tick <= TICK_MAX:
        raise ValueError(f"frame {frame:g} is beyond the 32-bit tick range")
    return tick


def tick_to_frame(scene, tick):
    return tick / ticks_per_frame(scene)


def current_frame(scene):
    return scene.frame_current + scene.frame_subframe


def current_tick(scene):
    return frame_to_tick(scene, current_frame(scene))
