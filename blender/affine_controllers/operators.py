"""The key operators: Add Key, Remove Key, Edit Key, and Remove Controller. Each refuses bad
input with an error that says what is wrong, and changes nothing then."""

import math

import bpy
from bpy.props import FloatVectorProperty, IntProperty

from . import bake, controllers, editor_keys, live, properties, rig, timing

FLOAT_MAX = 3.4028234663852886e38


def matrix_problem(values):
    """What is wrong with 12 key numbers, or None. Blender's float properties clamp an
    infinity (or a number beyond a float) to the largest float, so that counts as one too."""
    for i, value in enumerate(values):
        if not (math.isfinite(value) and abs(value) < FLOAT_MAX):
            return (f"matrix[{i // 3}][{i % 3}] is {value!r}, not a finite number within "
                    "the range of a float")
    return None


def set_key(settings, time, values):
    """Make the key at `time` (ticks) `values`, keeping the keys in time order."""
    for i, key in enumerate(settings.keys):
        if key.time == time:
            key.matrix = values
            settings.active_key = i
            return
    key = settings.keys.add()
    key.time = time
    key.matrix = values
    index = sum(1 for k in settings.keys if k.time < time)
    settings.keys.move(len(settings.keys) - 1, index)
    settings.active_key = index
    properties.changed(settings)


class _ObjectOperator:
    bl_options = {'REGISTER', 'UNDO'}

    def active(self, context, need_keys=False):
        """The active object, or None after an error report."""
        obj = context.active_object
        if obj is None:
            self.report({'ERROR'}, f"{self.bl_label}: no active object; select the object first")
            return None
        if need_keys and not obj.affine.keys:
            self.report({'ERROR'}, f'{self.bl_label}: "{obj.name}" has no affine keys')
            return None
        return obj

    def key_index(self, obj):
        """The key this operator works on (the active one by default), or None after an error
        report."""
        settings = obj.affine
        index = self.index if self.index >= 0 else settings.active_key
        if not 0 <= index < len(settings.keys):
            self.report({'ERROR'}, f'{self.bl_label}: "{obj.name}" has no key number {index}; '
                        f"it has {len(settings.keys)}")
            return None
        return index


def keyable(context):
    """The objects Add Key keys: the selected ones, with the active one."""
    objects = [obj for obj in context.selected_objects if not _is_rig(obj)]
    active = context.active_object
    if active is not None and active not in objects and not _is_rig(active):
        objects.insert(0, active)
    return objects


def _is_rig(obj):
    return obj.affine.owner is not None and obj.affine.owner.affine.empty == obj


class AFFINE_OT_add_key(_ObjectOperator, bpy.types.Operator):
    """Key the world matrix of each selected object (and the active one), as it is on screen,
    at the current frame (replacing a key there); under a parent the key is taken relative
    to the parent as it stands at this frame"""
    bl_idname = "affine.add_key"
    bl_label = "Add Key"
    bl_options = {'REGISTER', 'UNDO'}

    def execute(self, context):
        objects = keyable(context)
        if not objects:
            self.report({'ERROR'}, "Add Key: no active object and none selected; select the "
                        "object first")
            return {'CANCELLED'}
        try:
            tick = timing.current_tick(context.scene)
        except ValueError as error:
            self.report({'ERROR'}, f"Add Key: {error}")
            return {'CANCELLED'}
        depsgraph = context.evaluated_depsgraph_get()
        worlds = []
        for obj in objects:
            if obj.affine.baked:
                self.report({'ERROR'}, f'Add Key: "{obj.name}" is baked; clear the bake first')
                return {'CANCELLED'}
            world = obj.evaluated_get(depsgraph).matrix_world.copy()
            problem = matrix_problem(rig.blender_to_host(world))
            if problem:
                self.report({'ERROR'}, f'Add Key: "{obj.name}": {problem}')
                return {'CANCELLED'}
            worlds.append(world)
        for obj, world in zip(objects, worlds):
            rig.ensure(obj)
            local = rig.parent_frame(obj, depsgraph).inverted_safe() @ world
            set_key(obj.affine, tick, rig.blender_to_host(local))
        live.sync_editor_keys(context.scene)
        live.pose_scene(context.scene)
        return {'FINISHED'}


class AFFINE_OT_remove_key(_ObjectOperator, bpy.types.Operator):
    """Remove a key of the active object (the active key by default)"""
    bl_idname = "affine.remove_key"
    bl_label = "Remove Key"

    index: IntProperty(name="Index", default=-1, description="The key, -1 for the active one")

    def execute(self, context):
        obj = self.active(context, need_keys=True)
        index = obj and self.key_index(obj)
        if index is None:
            return {'CANCELLED'}
        settings = obj.affine
        settings.keys.remove(index)
        settings.active_key = min(index, len(settings.keys) - 1)
        properties.changed(settings)
        live.sync_editor_keys(context.scene)
        live.pose_scene(context.scene)
        return {'FINISHED'}


class AFFINE_OT_edit_key(_ObjectOperator, bpy.types.Operator):
    """Type the 12 numbers of a key: rows of the x, y and z axis images, then the
    translation (for shears that cannot be posed)"""
    bl_idname = "affine.edit_key"
    bl_label = "Edit Key"

    index: IntProperty(name="Index", default=-1, description="The key, -1 for the active one")
    matrix: FloatVectorProperty(name="Matrix", size=12, default=properties.IDENTITY_KEY,
                                precision=6)

    def invoke(self, context, _event):
        obj = self.active(context, need_keys=True)
        index = obj and self.key_index(obj)
        if index is None:
            return {'CANCELLED'}
        self.matrix = obj.affine.keys[index].matrix
        return context.window_manager.invoke_props_dialog(self, width=420)

    def draw(self, _context):
        hint = self.layout.column(align=True)
        hint.label(text="Each row is where an axis goes: row X is matrix_world's first column",
                   icon='INFO')
        hint.label(text="(the transpose of what matrix_world prints), Translation its last",
                   icon='BLANK1')
        for r, label in enumerate(("X axis", "Y axis", "Z axis", "Translation")):
            row = self.layout.row(align=True)
            row.label(text=label)
            for c in range(3):
                row.prop(self, "matrix", index=3 * r + c, text="")

    def execute(self, context):
        obj = self.active(context, need_keys=True)
        index = obj and self.key_index(obj)
        if index is None:
            return {'CANCELLED'}
        if not self.properties.is_property_set("matrix"):
            self.report({'ERROR'}, "Edit Key: no matrix given (the 12 numbers of the key)")
            return {'CANCELLED'}
        problem = matrix_problem(self.matrix)
        if problem:
            self.report({'ERROR'}, f'Edit Key: "{obj.name}": {problem}; the key is unchanged')
            return {'CANCELLED'}
        obj.affine.keys[index].matrix = self.matrix
        live.pose_scene(context.scene)
        return {'FINISHED'}


class AFFINE_OT_remove_controller(_ObjectOperator, bpy.types.Operator):
    """Remove the active object's keys, bake and rig, restoring its former parent and
    transform"""
    bl_idname = "affine.remove_controller"
    bl_label = "Remove Controller"

    def execute(self, context):
        obj = self.active(context)
        if obj is None:
            return {'CANCELLED'}
        settings = obj.affine
        if not settings.rigged and not settings.keys:
            self.report({'ERROR'}, f'Remove Controller: "{obj.name}" has no affine controller')
            return {'CANCELLED'}
        bake.clear(obj)
        editor_keys.remove(obj)
        rig.remove(obj)
        settings.keys.clear()
        properties.changed(settings)
        controllers.forget(obj)
        return {'FINISHED'}


CLASSES = (AFFINE_OT_add_key, AFFINE_OT_remove_key, AFFINE_OT_edit_key,
           AFFINE_OT_remove_controller)


register, unregister = bpy.utils.register_classes_factory(CLASSES)
