#pragma once

#include <cstdint>
#include <vector>

#include "fuzz/edit_operation.h"

// A host's session with one controller: operations decoded from a parameter source, made
// inside undo holds, during key drags and outside any hold, with undo, redo, cancelled holds
// and save and load among them. After every step the invariants of the key table and of the
// undo stack are checked. The session also keeps the operations still in effect (those not
// undone or cancelled), so that a replay of them without undo can be compared at the end.
class EditSession {
 public:
  struct Limits {
    DecodeLimits decode;
    // The host discards its undo history when it grows past this many steps.
    int undoDepth = 16;
    Checks checks = Checks::kAll;
  };

  EditSession(ControllerClass cls, const Limits& limits);
  ~EditSession();
  EditSession(const EditSession&) = delete;
  EditSession& operator=(const EditSession&) = delete;

  // One step: a hold with its edits, a key drag, an operation outside any hold, an undo, a
  // redo, or a save and load.
  void Step(ParameterSource& in);
  // Edits made so far, undone ones included.
  long EditCount() const { return edits_; }
  // Performs the operations still in effect on a fresh controller, outside any hold, and
  // checks that it ends in the very state of the session's controller.
  void CheckReplay();

 private:
  struct UndoStep {
    size_t point;                   // operations before this one stay when it is undone
    std::vector<uint8_t> snapshot;  // the state that undo must bring back
  };
  struct RedoStep {
    UndoStep undo;
    std::vector<Operation> tail;  // what undo took away
    std::vector<uint8_t> state;   // the state that redo must bring back
  };

  MatrixKeyControl& Controller() { return *subject_.controller; }
  // Performs one operation and adds it to the log; returns whether it put an undo record.
  bool Perform(const Operation& op);
  void Group(ParameterSource& in, int edits, bool cancel);
  void Drag(ParameterSource& in);
  void EndGroup(size_t point, const std::vector<uint8_t>& snapshot, bool cancel);
  void Undo();
  void Redo();
  void SaveAndLoad();
  void DiscardHistory();
  void CheckInvariants();
  void CheckQueries();
  void CheckDrawing(ParameterSource& in);
  void CheckKeptState();

  ControllerClass cls_;
  Limits limits_;
  Subject subject_;
  std::vector<Operation> log_;
  std::vector<UndoStep> undo_;
  std::vector<RedoStep> redo_;
  long edits_ = 0;
};
