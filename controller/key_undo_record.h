#pragma once

#include "controller/matrix_key_control.h"
#include "hostapi/hold.h"

// A snapshot undo record: a clone of the controller from before its first edit in a hold.
// Undo copies it back after cloning the present state for redo.
class KeyUndoRecord : public RestoreObj {
 public:
  // Null when memory for the record or its clone runs out.
  static KeyUndoRecord* Create(MatrixKeyControl* owner);
  ~KeyUndoRecord() override;

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(*this)); }
  void EndHold() override;

  MatrixKeyControl* owner;               // not owned
  MatrixKeyControl* undoCopy;            // owned
  MatrixKeyControl* redoCopy = nullptr;  // owned; taken at the most recent undo

 private:
  KeyUndoRecord(MatrixKeyControl* owner, MatrixKeyControl* undoCopy)
      : owner(owner), undoCopy(undoCopy) {}
};
