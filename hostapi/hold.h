#pragma once

#include <cstdint>
#include <vector>

#include "hostapi/cstr.h"
#include "hostapi/host_export.h"

// One undo record. The host owns it once Put and destroys it with its group.
class HOST_API RestoreObj {
 public:
  RestoreObj() = default;
  RestoreObj(const RestoreObj&) = delete;
  RestoreObj& operator=(const RestoreObj&) = delete;
  virtual ~RestoreObj();

  // Brings back the state from before the change; isUndo is nonzero for a user's undo
  // (the record may then save the present state for redo) and zero for a cancelled hold.
  virtual void Restore(int isUndo) = 0;
  virtual void Redo() = 0;
  virtual int Size();
  // Called once when the hold that holds the record is accepted or cancelled.
  virtual void EndHold();
  virtual CStr Description();
  virtual int HostQuery(int what, int arg, void* in, void* out);

 protected:
  uint32_t hostData = 0;  // the host's own bookkeeping
};

// The host's undo stack. Records put between Begin and Accept form one group, undone and
// redone as a whole.
class HOST_API Hold {
 public:
  Hold() = default;
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  ~Hold();

  void Begin();  // holds nest; the outermost Accept or Cancel ends the group
  int Holding() const { return depth_ > 0 ? 1 : 0; }
  // Takes the record. Outside a hold nothing wants it, and it is destroyed at once.
  void Put(RestoreObj* record);
  // Ends the hold: every record hears EndHold, the group goes on the undo stack and the
  // redo stack is discarded.
  void Accept(const char* name);
  // Ends the hold by restoring its records (newest first) and discarding them.
  void Cancel();
  // Undo restores the newest group's records newest first; Redo replays them oldest first.
  bool Undo();
  bool Redo();
  int UndoCount() const { return static_cast<int>(undo_.size()); }
  int RedoCount() const { return static_cast<int>(redo_.size()); }
  // Records put in the hold that is open now.
  int HeldRecordCount() const { return static_cast<int>(open_.records.size()); }
  // Discards every group, open or closed.
  void Reset();

 private:
  struct Group {
    CStr name;
    std::vector<RestoreObj*> records;
  };
  static void Destroy(Group& group);
  static void EndHoldAll(Group& group);

  int depth_ = 0;
  Group open_;
  std::vector<Group> undo_;
  std::vector<Group> redo_;
};

HOST_API extern Hold theHold;
