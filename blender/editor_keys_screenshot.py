# The affine keys as Blender's editors show them, for docs/blender-dope-sheet.png: the
# Animation workspace with the keyed objects selected, the Dope Sheet (or, with "graph", the
# Graph Editor) at the bottom. Run under Xvfb as panel_screenshot.py is:
#
#   xvfb-run -a -s "-screen 0 1600x900x24" env LIBGL_ALWAYS_SOFTWARE=1 \
#     blender --python blender/editor_keys_screenshot.py -- SCENE OUT.png [graph]
import sys

import addon_utils
import bpy

ARGS = sys.argv[sys.argv.index("--") + 1:]
SCENE, OUT = ARGS[:2]
GRAPH = ARGS[2:] == ["graph"]


def setup():
    """The scene imported, its keyed objects selected, at frame 6, in the Animation
    workspace."""
    bpy.context.window.workspace = bpy.data.workspaces["Animation"]
    for obj in list(bpy.data.objects):
        if obj.type == 'MESH':
            bpy.data.objects.remove(obj)
    bpy.ops.import_scene.affine(filepath=SCENE)
    keyed = [obj for obj in bpy.data.objects if obj.affine.keys]
    for obj in bpy.data.objects:
        obj.select_set(obj in keyed)
    bpy.context.view_layer.objects.active = keyed[0]
    bpy.context.scene.frame_set(6)


def show_editor():
    """The bottom editor as the Dope Sheet or Graph Editor, framed on every key."""
    screen = bpy.context.window.screen
    area = next(a for a in screen.areas if a.type == 'DOPESHEET_EDITOR')
    if GRAPH:
        area.type = 'GRAPH_EDITOR'
    region = next(r for r in area.regions if r.type == 'WINDOW')
    with bpy.context.temp_override(area=area, region=region):
        if GRAPH:
            bpy.ops.graph.view_all()
        else:
            bpy.ops.action.view_all()


def shoot():
    bpy.ops.screen.screenshot(filepath=OUT)
    bpy.ops.wm.quit_blender()


addon_utils.enable("affine_controllers", default_set=False, handle_error=None)
bpy.app.timers.register(setup, first_interval=1.0)
bpy.app.timers.register(show_editor, first_interval=2.0)
bpy.app.timers.register(shoot, first_interval=4.0)
