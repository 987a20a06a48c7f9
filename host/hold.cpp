/*
 * Keeps undo history as groups of RestoreObj records. Put collects records between Begin and
 * Accept; the outermost Accept files them as one undo step, while Cancel reverts and discards
 * them. Undo and Redo move whole groups between two stacks and do nothing while a hold is open.
 * Hold owns the records it is given and deletes them.
 */
#include "hostapi/hold.h"

#include <algorithm>

Hold theHold;

RestoreObj::~RestoreObj() = default;
int RestoreObj::Size() {
  return static_cast<int>(sizeof(*this));
}
void RestoreObj::EndHold() {}
CStr RestoreObj::Description() {
  return "---";
}
int RestoreObj::HostQuery(int, int, void*, void*) {
  return -1;
}

Hold::~Hold() {
  Reset();
}

void Hold::Begin() {
  ++depth_;
}

// Takes ownership in either case: without an open hold the record is deleted at once, so the
// caller must not use it afterwards.
void Hold::Put(RestoreObj* record) {
  if (!record) return;
  if (!Holding()) {
    delete record;
    return;
  }
  open_.records.push_back(record);
}

void Hold::Accept(const char* name) {
  // An inner Accept just lowers the depth; its records stay in the open group.
  if (!Holding() || --depth_ > 0) return;
  EndHoldAll(open_);
  // An empty group adds no undo step and leaves the redo steps intact.
  if (open_.records.empty()) return;
  open_.name = name;
  undo_.push_back(std::move(open_));
  open_ = Group{};
  // A new step makes the undone ones unreachable, so their records are freed.
  for (Group& group : redo_) Destroy(group);
  redo_.clear();
}

void Hold::Cancel() {
  if (!Holding()) return;
  // Ends all nested levels at once, so the outer Accept calls that follow do nothing.
  depth_ = 0;
  for (auto it = open_.records.rbegin(); it != open_.records.rend(); ++it) (*it)->Restore(0);
  EndHoldAll(open_);
  Destroy(open_);
}

bool Hold::Undo() {
  if (Holding() || undo_.empty()) return false;
  Group group = std::move(undo_.back());
  undo_.pop_back();
  // Newest first, as a later record may build on the state an earlier one left; Redo runs oldest
  // first.
  for (auto it = group.records.rbegin(); it != group.records.rend(); ++it) (*it)->Restore(1);
  redo_.push_back(std::move(group));
  return true;
}

bool Hold::Redo() {
  if (Holding() || redo_.empty()) return false;
  Group group = std::move(redo_.back());
  redo_.pop_back();
  for (RestoreObj* record : group.records) record->Redo();
  undo_.push_back(std::move(group));
  return true;
}

void Hold::Reset() {
  depth_ = 0;
  Destroy(open_);
  for (Group& group : undo_) Destroy(group);
  for (Group& group : redo_) Destroy(group);
  undo_.clear();
  redo_.clear();
}

void Hold::Destroy(Group& group) {
  for (RestoreObj* record : group.records) delete record;
  group.records.clear();
}

void Hold::EndHoldAll(Group& group) {
  for (RestoreObj* record : group.records) record->EndHold();
}
