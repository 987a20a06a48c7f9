"""The motion of a rigged object beside Blender's Transform panel. Blender's Transform shows
the object's own location, rotation and scale, which under the rig are the rig's inner turn
Vᵀ (no location, unit scale); the motion, any affine matrix, is the world matrix, shown here
as the add-on's keys hold it. Blender's sidebar Transform panel is drawn in C and takes no
additions, so this is a panel of its own under it in the Item tab, and a line in the Object
properties' Transform panel points there."""

import bpy

from . import panel

_AXES = ("X axis", "Y axis", "Z axis")


def _rigged(obj):
    return obj is not None and obj.affine.rigged and obj.affine.empty is not None


class AFFINE_PT_motion(bpy.types.Panel):
    bl_label = "Affine Motion"
    bl_space_type = 'VIEW_3D'
    bl_region_type = 'UI'
    bl_category = "Item"

    @classmethod
    def poll(cls, context):
        return _rigged(context.active_object)

    def draw(self, context):
        obj = context.active_object
        world = obj.evaluated_get(context.evaluated_depsgraph_get()).matrix_world
        layout = self.layout
        panel.draw_note(layout.column(align=True), "Transform above shows the rig's inner "
                        "turn Vᵀ. The motion, as a world matrix:", 'INFO')
        column = layout.column(align=True)
        column.label(text="Location  " + _numbers(world.translation))
        for c, axis in enumerate(_AXES):  # the images of the axes: matrix_world's columns
            column.label(text=f"{axis}  " + _numbers(world.col[c][:3]))
        if world.to_3x3().determinant() < 0:
            column.label(text="A mirror (determinant < 0)", icon='MOD_MIRROR')


def _numbers(values):
    return "  ".join(f"{v:.3f}".replace("-0.000", "0.000") for v in values)


def _object_transform_note(self, context):
    if _rigged(context.object):
        panel.draw_note(self.layout.column(align=True), "These are the affine rig's inner "
                        "turn Vᵀ; the motion: 3D view sidebar, Item tab, Affine Motion", 'INFO')


def register():
    bpy.utils.register_class(AFFINE_PT_motion)
    bpy.types.OBJECT_PT_transform.append(_object_transform_note)


def unregister():
    bpy.types.OBJECT_PT_transform.remove(_object_transform_note)
    bpy.utils.unregister_class(AFFINE_PT_motion)
