# Blender's window with the add-on's panel, as docs/blender-panel.png shows it (run under Xvfb
# with software OpenGL on a machine without a display):
#
#   xvfb-run -a -s "-screen 0 1600x900x24" env LIBGL_ALWAYS_SOFTWARE=1 \
#     blender --enable-event-simulate --python blender/panel_screenshot.py -- SCENE OUT.png
#
# Blender 3.4 has no call that picks a sidebar tab, so a simulated click opens "Affine".
import sys

import addon_utils
import bpy

SCENE, OUT = sys.argv[sys.argv.index("--") + 1:][:2]


def setup():
    """The scene imported, its sheared node selected, at frame 6, with the sidebar open."""
    for obj in list(bpy.data.objects):
        if obj.type == 'MESH':
            bpy.data.objects.remove(obj)
    bpy.ops.import_scene.affine(filepath=SCENE)
    obj = bpy.data.objects["sheared"]
    for other in bpy.data.objects:
        other.select_set(False)
    obj.select_set(True)
    bpy.context.view_layer.objects.active = obj
    obj.affine.active_key = 1
    bpy.context.scene.frame_set(6)
    for area in bpy.context.screen.areas:
        if area.type == 'VIEW_3D':
            area.spaces.active.show_region_ui = True
            area.spaces.active.region_3d.view_distance = 7


def hover_tab():
    """Escape from the splash that a Blender without preferences opens (it would take the
    click), then the pointer onto the sidebar's "Affine" tab, where it is in a 1600x900
    window."""
    window = bpy.context.window_manager.windows[0]
    for value in ('PRESS', 'RELEASE'):
        window.event_simulate(type='ESC', value=value)
    window.event_simulate(type='MOUSEMOVE', value='NOTHING', x=1307, y=656)


def click_tab():
    window = bpy.context.window_manager.windows[0]
    for value in ('PRESS', 'RELEASE'):
        window.event_simulate(type='LEFTMOUSE', value=value, x=1307, y=656)


def shoot():
    bpy.ops.screen.screenshot(filepath=OUT)
    bpy.ops.wm.quit_blender()


addon_utils.enable("affine_controllers", default_set=False, handle_error=None)
bpy.app.timers.register(setup, first_interval=1.0)
bpy.app.timers.register(hover_tab, first_interval=3.0)
bpy.app.timers.register(click_tab, first_interval=3.5)
bpy.app.timers.register(shoot, first_interval=5.0)
