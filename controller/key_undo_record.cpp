/*
 * Saves a controller's whole state before an edit and puts it back on undo or redo. HoldForUndo
 * makes one record per hold, using an animation flag as the reminder, and EndHold clears that flag
 * so the next hold takes a fresh snapshot.
 */
#include "controller/key_undo_record.h"

#include <new>

#include "controller/control_flags.h"

namespace {

MatrixKeyControl* CloneOf(MatrixKeyControl* controller) {
  return static_cast<MatrixKeyControl*>(controller->Clone(NoRemap()));
}

void Destroy(MatrixKeyControl*& controller) {
  if (controller) controller->DeleteThis();
  controller = nullptr;
}

}  // namespace

KeyUndoRecord* KeyUndoRecord::Create(MatrixKeyControl* owner) {
  MatrixKeyControl* snapshot = CloneOf(owner);
  if (!snapshot) return nullptr;
  auto* record = new (std::nothrow) KeyUndoRecord(owner, snapshot);
  if (!record) snapshot->DeleteThis();
  return record;
}

KeyUndoRecord::~KeyUndoRecord() {
  Destroy(undoCopy);
  Destroy(redoCopy);
}

void KeyUndoRecord::Restore(int isUndo) {
  if (isUndo) {
    Destroy(redoCopy);
    // Must precede the CopyFrom below, which overwrites the state that Redo needs. If the clone
    // fails, Redo does nothing.
    redoCopy = CloneOf(owner);
  }
  owner->CopyFrom(undoCopy);
}

void KeyUndoRecord::Redo() {
  if (redoCopy) owner->CopyFrom(redoCopy);
}

void KeyUndoRecord::EndHold() {
  owner->ClearAFlag(kUndoRecordInHold);
}

void MatrixKeyControl::HoldForUndo() {
  if (!theHold.Holding()) return;
  if (TestAFlag(kUndoRecordInHold)) return;
  // The snapshot is taken before the flag is set, so restoring it does not bring the flag back.
  if (KeyUndoRecord* record = KeyUndoRecord::Create(this)) theHold.Put(record);
  // Set even when no record could be made, so the rest of the hold does not try again.
  SetAFlag(kUndoRecordInHold);
}
