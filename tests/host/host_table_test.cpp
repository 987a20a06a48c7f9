/*
 * Exercises a growable array of fixed-size records through both of its interfaces: the typed Tab
 * wrapper and the TB functions, which take the address of a header pointer plus the record size.
 * Records are built by Make and read back through Ids, which checks both the order and the
 * wholeness of each record. The fixture tests swap in an assert handler that collects reports in a
 * global list, so a bad index can be counted and the table checked afterwards. A null header
 * pointer is a valid empty table throughout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hostapi/tab.h"

namespace {

// Larger than a pointer and with padding-free fields, so a wrong record size shows.
struct Record {
  int32_t id;
  double weight;
};
static_assert(sizeof(Record) == 16);

// The weight follows from the id, so a record can be checked on its own: Make(3) is {3, 1.5}.
// Halving an int is exact in double, which lets Ids compare with !=. Make(0) is zero in both
// fields, so a zero-filled record passes the same check.
Record Make(int id) {
  return {id, id * 0.5};
}

Tab<Record> TableOf(const std::vector<int>& ids) {
  Tab<Record> table;
  for (int id : ids) {
    // r ends with each pass, so the table must hold its own copy of the record.
    const Record r = Make(id);
    table.Append(1, &r);
  }
  return table;
}

// The ids in table order; a record whose weight no longer matches its id was torn apart.
std::vector<int> Ids(const Record* records, int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) {
    const Record& r = records[i];
    // A non-fatal failure, so the ids are still collected and the caller's comparison shows the
    // whole order as well.
    if (r.weight != r.id * 0.5) ADD_FAILURE() << "record " << r.id << " has weight " << r.weight;
    ids.push_back(r.id);
  }
  return ids;
}

std::vector<int> Ids(const Tab<Record>& table) {
  return Ids(table.begin(), table.Count());
}

struct InsertCase {
  int at;
  std::vector<int> expected;
};

TEST(HostTable, InsertMovesLaterRecordsUp) {
  // Position 3 equals the count, so that case appends and no later record has to move.
  const InsertCase cases[] = {{0, {8, 9, 1, 2, 3}}, {1, {1, 8, 9, 2, 3}}, {3, {1, 2, 3, 8, 9}}};
  const Record inserted[] = {Make(8), Make(9)};
  for (const InsertCase& c : cases) {
    Tab<Record> table = TableOf({1, 2, 3});
    // Insert returns the index of the first new record; -1 is kept for failure.
    EXPECT_EQ(table.Insert(c.at, 2, inserted), c.at);
    EXPECT_EQ(Ids(table), c.expected) << "at " << c.at;
  }
}

TEST(HostTable, InsertWithoutRecordsZeroFills) {
  Tab<Record> table = TableOf({1, 2});
  ASSERT_EQ(table.Insert(1, 2, nullptr), 1);
  EXPECT_EQ(Ids(table), (std::vector<int>{1, 0, 0, 2}));
}

struct DeleteCase {
  int start;
  int count;
  std::vector<int> expected;
};

TEST(HostTable, DeleteMovesLaterRecordsDown) {
  // The edges are the last record alone, a count of zero, which is legal and changes nothing, and
  // a delete of the whole table.
  const DeleteCase cases[] = {{0, 1, {2, 3, 4, 5}},
                              {1, 2, {1, 4, 5}},
                              {4, 1, {1, 2, 3, 4}},
                              {2, 0, {1, 2, 3, 4, 5}},
                              {0, 5, {}}};
  for (const DeleteCase& c : cases) {
    Tab<Record> table = TableOf({1, 2, 3, 4, 5});
    // Delete returns the count that remains, so taking 2 of 5 records gives 3.
    EXPECT_EQ(table.Delete(c.start, c.count), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Ids(table), c.expected) << "delete " << c.count << " from " << c.start;
  }
}

struct CopyCase {
  int at;
  std::vector<int> expected;
};

TEST(HostTable, CopyKeepsTheFirstRecordsAndReplacesTheRest) {
  // The new count is at + 2 whatever was there before: copying at 0 shrinks three records to two,
  // and copying at 3 grows them to five.
  const CopyCase cases[] = {{0, {7, 8}}, {1, {1, 7, 8}}, {3, {1, 2, 3, 7, 8}}};
  const Record start[] = {Make(1), Make(2), Make(3)};
  const Record given[] = {Make(7), Make(8)};
  for (const CopyCase& c : cases) {
    TabHdr* table = nullptr;
    // The functions take the address of the pointer because the first insert into a null table has
    // to allocate the header and store it there.
    ASSERT_EQ(TBInsertAt(&table, 0, 3, start, sizeof(Record)), 0);
    EXPECT_EQ(TBCopy(&table, c.at, 2, given, sizeof(Record)), int(c.expected.size()));
    EXPECT_EQ(Ids(static_cast<const Record*>(TBRecords(table)), TBCount(table)), c.expected)
        << "copy at " << c.at;
    // A bare TabHdr has no owning object, so each pass frees its own; zfree also sets the pointer
    // to null.
    zfree(reinterpret_cast<void**>(&table));
  }
}

TEST(HostTable, CopyFromGivesAnIndependentCopy) {
  Tab<Record> source = TableOf({1, 7, 8});
  // The target starts one record longer than the source, so a leftover fourth record would show.
  Tab<Record> target = TableOf({4, 5, 6, 7});
  EXPECT_EQ(target.CopyFrom(source), 3);
  EXPECT_EQ(Ids(target), (std::vector<int>{1, 7, 8}));
  source[0] = Make(50);
  EXPECT_EQ(target[0].id, 1);

  const Tab<Record> empty;
  EXPECT_EQ(target.CopyFrom(empty), 0);
  EXPECT_EQ(target.Count(), 0);
}

TEST(HostTable, GrowingKeepsEveryRecord) {
  Tab<Record> table;
  std::vector<int> expected;
  for (int id = 0; id < 1000; ++id) {
    const Record r = Make(id);
    // Alternate ends so that both the copy into place and the move of later records run.
    const int at = id % 2 ? table.Count() : 0;
    // Even ids go to the front and odd ones to the end: after ids 0 to 3 the order is 2, 0, 1, 3.
    // The vector repeats each step as the reference.
    table.Insert(at, 1, &r);
    expected.insert(expected.begin() + at, id);
  }
  EXPECT_EQ(Ids(table), expected);
}

TEST(HostTable, NullTableCountsAsEmpty) {
  EXPECT_EQ(TBCount(nullptr), 0);
  EXPECT_EQ(TBRecords(nullptr), nullptr);
  Tab<Record> table;
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.begin(), table.end());

  TabHdr* header = nullptr;
  EXPECT_EQ(TBCopy(&header, 0, 0, nullptr, sizeof(Record)), 0);
  EXPECT_EQ(header, nullptr) << "copying nothing into a null table allocates nothing";
  // Freeing must accept both a pointer that is already null and a null address.
  zfree(reinterpret_cast<void**>(&header));
  EXPECT_EQ(header, nullptr);
  zfree(nullptr);
}

TEST(HostTable, FreeReleasesAndEmptiesTheTable) {
  Tab<Record> table = TableOf({1, 2});
  table.Free();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.begin(), nullptr);
}

TEST(HostTable, InsertTooLargeForMemoryFailsAndLeavesTheTable) {
  Tab<uint8_t> table;
  const uint8_t bytes[] = {1, 2, 3};
  table.Append(3, bytes);
  // The new count of 1500000003 still fits a 32-bit int, so the refusal is not a matter of the
  // count overflowing.
  EXPECT_EQ(table.Insert(1, 1500000000, nullptr), -1);
  ASSERT_EQ(table.Count(), 3);
  // Weighting by place makes the sum depend on order: 1 + 20 + 300 = 321.
  EXPECT_EQ(table[0] + table[1] * 10 + table[2] * 100, 321);
}

struct AssertReport {
  int line;
  std::string file;
};
// Global because the handler is a plain function with no context argument; SetUp empties it before
// each test.
std::vector<AssertReport> reports;

void RecordReport(int line, const char* file) {
  // Building a std::string from null is undefined, so a null file becomes an empty name, which
  // ReportedOnce then rejects.
  reports.push_back({line, file ? file : ""});
}

// Bad indexes reach assert1; the handler installed here records them instead of aborting.
class HostTableReport : public ::testing::Test {
 protected:
  void SetUp() override {
    reports.clear();
    previous_ = SetAssertHandler(RecordReport);
  }
  // SetAssertHandler returns the handler it replaces, so restoring the old one also proves that
  // the test left RecordReport installed.
  void TearDown() override { EXPECT_EQ(SetAssertHandler(previous_), RecordReport); }

  // Exactly one report since the last call, naming a source file and a line.
  static ::testing::AssertionResult ReportedOnce() {
    // Taking the list and leaving it empty makes each check cover just the calls since the
    // previous one.
    const std::vector<AssertReport> seen = std::exchange(reports, {});
    if (seen.size() != 1)
      return ::testing::AssertionFailure() << seen.size() << " reports instead of one";
    if (seen[0].line <= 0 || seen[0].file.empty())
      return ::testing::AssertionFailure()
             << "report without a place: " << seen[0].file << ":" << seen[0].line;
    return ::testing::AssertionSuccess();
  }

 private:
  AssertHandler previous_ = nullptr;
};

TEST_F(HostTableReport, IndexOutsideTheTableIsReportedAndTouchesNoRecord) {
  Tab<Record> table = TableOf({1, 2, 3});
  for (int index : {-1, 3, 4, 1000}) {
    // A bad index still yields a usable reference. The write of record 99 through it must land
    // outside the three real records.
    Record& r = table[index];
    EXPECT_TRUE(ReportedOnce()) << "index " << index;
    r = Make(99);
    const Tab<Record>& view = table;
    view[index];
    EXPECT_TRUE(ReportedOnce()) << "const index " << index;
    EXPECT_EQ(Ids(table), (std::vector<int>{1, 2, 3}));
  }
  Tab<Record> empty;
  empty[0];
  EXPECT_TRUE(ReportedOnce()) << "a null table has no record 0";
  table[2];
  EXPECT_TRUE(reports.empty()) << "the last record is inside the table";
}

TEST_F(HostTableReport, DeleteOutsideTheTableIsReportedAndChangesNothing) {
  // A range fails if either end is outside: {1, 3} starts inside but would end at 4, and {5, 0} is
  // reported although it removes nothing.
  const std::pair<int, int> ranges[] = {{-1, 1}, {3, 1}, {1, 3}, {0, 4}, {1, -1}, {5, 0}};
  for (auto [start, count] : ranges) {
    Tab<Record> table = TableOf({1, 2, 3});
    // A refused delete returns the unchanged count, whereas a refused insert or copy returns -1.
    EXPECT_EQ(table.Delete(start, count), 3);
    EXPECT_TRUE(ReportedOnce()) << "delete " << count << " from " << start;
    EXPECT_EQ(Ids(table), (std::vector<int>{1, 2, 3}));
  }
  TabHdr* null = nullptr;
  EXPECT_EQ(TBDelete(&null, 0, 1, sizeof(Record)), 0);
  EXPECT_TRUE(ReportedOnce());
  EXPECT_EQ(null, nullptr);
}

TEST_F(HostTableReport, InsertOrCopyOutsideTheTableIsReportedAndChangesNothing) {
  const Record start[] = {Make(1), Make(2), Make(3)};
  const Record given = Make(9);
  // Position 3 is a legal insert or copy point in a table of three, so 4 is the first one too
  // high.
  for (int at : {-1, 4}) {
    TabHdr* table = nullptr;
    ASSERT_EQ(TBInsertAt(&table, 0, 3, start, sizeof(Record)), 0);
    EXPECT_EQ(TBInsertAt(&table, at, 1, &given, sizeof(Record)), -1);
    EXPECT_TRUE(ReportedOnce()) << "insert at " << at;
    EXPECT_EQ(TBCopy(&table, at, 1, &given, sizeof(Record)), -1);
    EXPECT_TRUE(ReportedOnce()) << "copy at " << at;
    EXPECT_EQ(Ids(static_cast<const Record*>(TBRecords(table)), TBCount(table)),
              (std::vector<int>{1, 2, 3}));
    zfree(reinterpret_cast<void**>(&table));
  }
}

TEST(AssertHandlerDeathTest, DefaultHandlerPrintsThePlaceAndAborts) {
  const AssertHandler previous = SetAssertHandler(nullptr);
  // EXPECT_DEATH runs the call in a child process and matches its stderr, so the abort does not
  // end this test. The pattern wants the file name before the line number.
  EXPECT_DEATH(assert1(4321, "some_source.cpp"), "some_source\\.cpp.*4321");
  SetAssertHandler(previous);
}

}  // namespace
