"""The sidebar panel (3D view, tab "Affine"): the controller's settings, its keys and the
operators."""

import textwrap

import bpy
import numpy as np

from . import notes

LINE = 25  # characters of a note line (after its icon) that fit the sidebar at its default width


def summary(values):
    """A few words for a key's matrix: what kind of map, and where it moves the origin."""
    m = np.array(values, dtype=float).reshape(4, 3)
    a = m[:3]
    gram = a @ a.T
    scale = np.abs(a).max() + 1
    if np.linalg.det(a) < 0:
        kind = "mirror"
    elif np.abs(gram - np.diag(np.diag(gram))).max() > 1e-6 * scale * scale:
        kind = "shear"
    elif np.abs(np.diag(gram) - 1).max() > 1e-6:
        kind = "scale"
    elif np.abs(a - np.eye(3)).max() > 1e-6:
        kind = "turn"
    else:
        kind = "identity"
    t = ", ".join(f"{x:.3g}" for x in m[3])
    return f"{kind}, at ({t})"


class AFFINE_UL_keys(bpy.types.UIList):
    def draw_item(self, _context, layout, _data, key, _icon, _active, _property):
        row = layout.row()
        row.label(text=f"{key.frame:g}")
        row.label(text=summary(key.matrix))


class AFFINE_PT_controller(bpy.types.Panel):
    bl_label = "Affine Transform"
    bl_space_type = 'VIEW_3D'
    bl_region_type = 'UI'
    bl_category = "Affine"

    def draw(self, context):
        layout = self.layout
        layout.prop(context.scene, "affine_live", toggle=True, icon='PLAY')
        row = layout.row()
        row.label(text="Keys follow")
        row.prop(context.scene, "affine_keys_follow", text="")
        obj = context.active_object
        if obj is None:
            layout.label(text="Select an object to key")
            return
        settings = obj.affine
        layout.label(text=obj.name, icon='OBJECT_DATA')
        column = layout.column()
        column.prop(settings, "controller", text="")  # its value names it
        column.prop(settings, "before")
        column.prop(settings, "after")
        column.prop(settings, "flat")
        layout.template_list("AFFINE_UL_keys", "", settings, "keys", settings, "active_key",
                             rows=4)
        row = layout.row(align=True)
        row.operator("affine.add_key", text="Add", icon='ADD')
        row.operator("affine.remove_key", text="Remove", icon='REMOVE')
        layout.operator("affine.edit_key", text="Edit Key", icon='GREASEPENCIL')
        row = layout.row(align=True)
        row.operator("affine.bake", icon='REC')
        row.operator("affine.clear_bake", text="Clear", icon='X')
        if settings.baked:
            layout.label(text="Baked: keyframes play this object", icon='INFO')
        if settings.keys:
            for text, icon in notes.object_notes(obj, context.scene):
                draw_note(layout.column(align=True), text, icon)
        layout.operator("affine.remove_controller", icon='CANCEL')


def draw_note(column, text, icon):
    """A note on lines that fit the sidebar, the icon on the first."""
    for i, line in enumerate(textwrap.wrap(text, LINE)):
        column.label(text=line, icon=icon if i == 0 else 'BLANK1')


CLASSES = (AFFINE_UL_keys, AFFINE_PT_controller)


register, unregister = bpy.utils.register_classes_factory(CLASSES)
