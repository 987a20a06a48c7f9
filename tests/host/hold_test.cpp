/*
 * Checks an undo stack that groups records between a begin and an accept or cancel. Each test puts
 * in records that write the calls they receive to a shared log, then compares that log with the
 * expected order. Accepted groups move between an undo and a redo list, and the hold owns its
 * records, so their destruction is logged and checked as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostapi/hold.h"

namespace {

using Log = std::vector<std::string>;

// An undo record that writes every call it receives, and its destruction, to a log.
class LoggingRecord : public RestoreObj {
 public:
  // Keeps a reference to the log, which must outlive the record because the destructor still
  // writes to it.
  LoggingRecord(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  ~LoggingRecord() override { log_.push_back("destroy " + name_); }
  // The flag is nonzero for a user's undo and zero when an open hold is cancelled.
  void Restore(int isUndo) override { log_.push_back((isUndo ? "undo " : "cancel ") + name_); }
  void Redo() override { log_.push_back("redo " + name_); }
  void EndHold() override { log_.push_back("end " + name_); }

 private:
  std::string name_;
  Log& log_;
};

// The log entries that start with `verb`, in order, leaving out the others.
Log Entries(const Log& log, const std::string& verb) {
  Log kept;
  // The space after the verb makes the whole first word match, and a match at position 0 means the
  // entry starts with it.
  for (const std::string& entry : log)
    if (entry.rfind(verb + " ", 0) == 0) kept.push_back(entry);
  return kept;
}

class HoldTest : public ::testing::Test {
 protected:
  // Makes one complete group. Accepting it logs an "end" entry for each record, so callers clear
  // the log before checking what follows.
  void PutGroup(const std::vector<std::string>& names, const char* groupName = "edit") {
    hold.Begin();
    for (const std::string& name : names) hold.Put(new LoggingRecord(name, log));
    hold.Accept(groupName);
  }

  Log log;
  Hold hold;  // declared after the log: its records write to the log as they go
};

TEST_F(HoldTest, AcceptEndsEveryRecordAndKeepsTheGroup) {
  hold.Begin();
  EXPECT_EQ(hold.Holding(), 1);
  for (const char* name : {"a", "b", "c"}) hold.Put(new LoggingRecord(name, log));
  EXPECT_EQ(hold.HeldRecordCount(), 3);
  EXPECT_TRUE(log.empty());
  hold.Accept("edit");
  EXPECT_EQ(hold.Holding(), 0);
  EXPECT_EQ(log, (Log{"end a", "end b", "end c"}));
  EXPECT_EQ(hold.UndoCount(), 1);
  EXPECT_EQ(hold.RedoCount(), 0);
}

TEST_F(HoldTest, UndoRestoresNewestFirstAndRedoReplaysOldestFirst) {
  PutGroup({"a1", "a2"});
  PutGroup({"b1", "b2", "b3"});
  log.clear();

  ASSERT_TRUE(hold.Undo());
  // Later changes may build on earlier ones, so they are taken back in reverse; redo repeats them
  // in their original order.
  EXPECT_EQ(log, (Log{"undo b3", "undo b2", "undo b1"}));
  ASSERT_TRUE(hold.Undo());
  EXPECT_EQ(log, (Log{"undo b3", "undo b2", "undo b1", "undo a2", "undo a1"}));
  EXPECT_FALSE(hold.Undo()) << "nothing is left to undo";
  EXPECT_EQ(hold.RedoCount(), 2);
  log.clear();

  ASSERT_TRUE(hold.Redo());
  EXPECT_EQ(log, (Log{"redo a1", "redo a2"}));
  ASSERT_TRUE(hold.Redo());
  EXPECT_EQ(log, (Log{"redo a1", "redo a2", "redo b1", "redo b2", "redo b3"}));
  EXPECT_FALSE(hold.Redo());
  EXPECT_EQ(hold.UndoCount(), 2);
}

TEST_F(HoldTest, CancelRestoresNewestFirstAndDiscards) {
  PutGroup({"kept"});
  log.clear();
  hold.Begin();
  hold.Put(new LoggingRecord("a", log));
  hold.Put(new LoggingRecord("b", log));
  hold.Cancel();

  EXPECT_EQ(hold.Holding(), 0);
  EXPECT_EQ(Entries(log, "cancel"), (Log{"cancel b", "cancel a"}));
  // Cancelled records also get the end call, oldest first, and are destroyed in that order; only
  // the restoring runs backwards.
  EXPECT_EQ(Entries(log, "end"), (Log{"end a", "end b"}));
  EXPECT_EQ(Entries(log, "destroy"), (Log{"destroy a", "destroy b"}));
  EXPECT_TRUE(Entries(log, "undo").empty()) << "a cancel is not a user's undo";
  EXPECT_EQ(hold.UndoCount(), 1) << "the earlier group stays";
  log.clear();
  ASSERT_TRUE(hold.Undo());
  EXPECT_EQ(log, (Log{"undo kept"}));
}

TEST_F(HoldTest, NestedHoldsFormOneGroupEndedByTheOutermostAccept) {
  hold.Begin();
  hold.Put(new LoggingRecord("outer", log));
  hold.Begin();
  hold.Put(new LoggingRecord("inner", log));
  hold.Accept("inner");
  EXPECT_EQ(hold.Holding(), 1);
  // The inner accept only closes its own level: no record is ended until the outermost one.
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(hold.Undo()) << "no undo while a hold is open";
  hold.Accept("outer");

  EXPECT_EQ(log, (Log{"end outer", "end inner"}));
  EXPECT_EQ(hold.UndoCount(), 1);
  log.clear();
  ASSERT_TRUE(hold.Undo());
  EXPECT_EQ(log, (Log{"undo inner", "undo outer"}));
}

TEST_F(HoldTest, NewGroupAfterUndoDestroysTheRedoGroup) {
  PutGroup({"a1", "a2"});
  ASSERT_TRUE(hold.Undo());
  log.clear();
  PutGroup({"b"});
  // The undone group can no longer be redone once a new edit exists, so its records are freed at
  // once.
  EXPECT_EQ(Entries(log, "destroy"), (Log{"destroy a1", "destroy a2"}));
  EXPECT_EQ(hold.RedoCount(), 0);
  EXPECT_FALSE(hold.Redo());
  EXPECT_EQ(hold.UndoCount(), 1);
}

TEST_F(HoldTest, ResetAndTheStacksEndDestroyEveryRecord) {
  PutGroup({"undone"});
  ASSERT_TRUE(hold.Undo());
  PutGroup({"done"});
  hold.Begin();
  hold.Put(new LoggingRecord("open", log));
  // The record "undone" was already destroyed when the group "done" was accepted, so clearing here
  // leaves it out of the list expected below.
  log.clear();
  hold.Reset();
  Log destroyed = Entries(log, "destroy");
  // Sorted because the order in which a reset frees the open and the accepted records is not part
  // of the check.
  std::sort(destroyed.begin(), destroyed.end());
  EXPECT_EQ(destroyed, (Log{"destroy done", "destroy open"}));
  EXPECT_EQ(hold.Holding(), 0);
  EXPECT_EQ(hold.UndoCount(), 0);

  log.clear();
  {
    // Leaving this block runs the destructor, which must free the accepted group without a reset.
    Hold local;
    local.Begin();
    local.Put(new LoggingRecord("x", log));
    local.Accept("edit");
  }
  EXPECT_EQ(Entries(log, "destroy"), (Log{"destroy x"}));
}

TEST_F(HoldTest, PutOutsideAHoldDestroysTheRecord) {
  EXPECT_EQ(hold.Holding(), 0);
  hold.Put(new LoggingRecord("stray", log));
  // The record is freed at once, with neither an end nor a restore call, since no group exists to
  // hold it.
  EXPECT_EQ(log, (Log{"destroy stray"}));
  EXPECT_EQ(hold.UndoCount(), 0);
  // Null is accepted outside a hold; the check is simply that the call returns.
  hold.Put(nullptr);
}

}  // namespace
