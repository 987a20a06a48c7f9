// FindKey and FirstKeyAfter must give the answers of a scan from the first key in every state
// of the table: sorted, with repeated times as a load leaves them, unsorted during a drag,
// after a sort, after copies. Each case runs a sequence of operations and checks every time
// around the keys.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "controller/controller_fixture.h"
#include "controller/key_editing_flags.h"
#include "hostapi/animatable.h"

namespace {

using fixture::Translation;

// The first key at or after t, front to back, and whether it lies at t.
std::pair<int, int> Scan(const MatrixKeyControl& c, TimeValue t) {
  // The loop stops at the first key that is not before t, even when later keys of an unsorted
  // table are earlier. With times 0, 35, 20, 30, 40 and t = 20 it stops at index 1 without a hit,
  // although key 2 lies at 20.
  int i = 0;
  while (i < c.keys.Count() && c.keys[i].time < t) ++i;
  // The index equals the key count when every key lies before t, so the count is tested before the
  // key is read.
  return {i, i < c.keys.Count() && c.keys[i].time == t ? 1 : 0};
}

// Every key time, its neighbours, and times before and after all keys.
void ExpectScanAnswers(MatrixKeyControl& c, const std::string& where) {
  // Answers change only at key times, so one tick on either side of each key covers the
  // boundaries. The fixed probes also give an empty table something to answer.
  std::vector<TimeValue> probes = {TIME_NegInfinity, TIME_PosInfinity, -100000, 100000};
  for (int i = 0; i < c.keys.Count(); ++i)
    for (int d : {-1, 0, 1}) probes.push_back(c.keys[i].time + d);
  for (TimeValue t : probes) {
    // The scan never returns -1, so a FindKey that leaves the index unwritten fails the check.
    int index = -1;
    const int hit = c.FindKey(t, index);
    const auto [expectedIndex, expectedHit] = Scan(c, t);
    ASSERT_EQ(index, expectedIndex) << where << ", t " << t;
    ASSERT_EQ(hit, expectedHit) << where << ", t " << t;
    // Differs from Scan in passing over keys at exactly t, so repeated times are skipped as a
    // group.
    int after = 0;
    while (after < c.keys.Count() && c.keys[after].time <= t) ++after;
    ASSERT_EQ(c.FirstKeyAfter(t), after) << where << ", t " << t;
  }
}

struct ShiftMap : TimeMap {
  explicit ShiftMap(TimeValue d) : delta(d) {}
  TimeValue Map(TimeValue t) override { return t + delta; }
  TimeValue delta;
};

void AddKeys(MatrixKeyControl& c, const std::vector<TimeValue>& times) {
  for (TimeValue t : times) c.SetKeyValue(t, Translation(float(t)));
}

// Sets the flag that MapKeys with KEY_SELECTED_ONLY and DuplicateSelectedKeys go by.
void SelectKeys(MatrixKeyControl& c, const std::vector<int>& indices) {
  for (int i : indices) c.keys[i].selected = 1;
}

// Each build receives a fresh controller and leaves it in the state to be probed; the name appears
// in failure messages.
struct Case {
  const char* name;
  std::function<void(LinearTransform&)> build;
};

const Case kCases[] = {
    {"empty", [](LinearTransform&) {}},
    {"one key", [](LinearTransform& c) { AddKeys(c, {50}); }},
    {"sorted",
     [](LinearTransform& c) {
       AddKeys(c, {0, 10, 20, 30, 40});
     }},
    {"inserted in reverse",
     [](LinearTransform& c) {
       AddKeys(c, {40, 30, 20, 10, 0});
     }},
    {"repeated times, as a load of two keys at one time leaves",
     [](LinearTransform& c) {
       AddKeys(c, {0, 10, 20});
       // SetKeyValue would overwrite the key already at 10, so the repeats go in by index, giving
       // 0, 10, 10, 10, 20.
       c.InsertKeyAt(1, MatrixKey(10, Matrix3(1)));
       c.InsertKeyAt(1, MatrixKey(10, Matrix3(1)));
     }},
    {"dragged past its neighbours",
     [](LinearTransform& c) {
       AddKeys(c, {0, 10, 20, 30, 40});
       SelectKeys(c, {1});
       // Moves the key at 10 to 35, past 20 and 30, and nothing sorts the table afterwards.
       ShiftMap map(25);
       c.MapKeys(&map, KEY_SELECTED_ONLY);
     }},
    {"dragged, then a key set during the drag",
     [](LinearTransform& c) {
       AddKeys(c, {0, 10, 20, 30, 40});
       SelectKeys(c, {0, 3});
       // The drag leaves -15, 10, 20, 15, 40, so the next set has to find its place in a table
       // that is out of order.
       ShiftMap map(-15);
       c.MapKeys(&map, KEY_SELECTED_ONLY);
       c.SetKeyValue(5, Matrix3(1));
     }},
    {"duplicated with an offset",
     [](LinearTransform& c) {
       AddKeys(c, {0, 4800, 9600});
       SelectKeys(c, {0, 2});
       // No mouse cycle follows, so the table is probed while the copies still await sorting.
       c.DuplicateSelectedKeys(1);
     }},
    {"dragged and sorted by the end of the mouse cycle",
     [](LinearTransform& c) {
       AddKeys(c, {0, 10, 20, 30, 40});
       SelectKeys(c, {4});
       // The last key goes from 40 to 5. MapKeys also raises the pending-sort flag, without which
       // the mouse cycle below would leave the order alone.
       ShiftMap map(-35);
       c.MapKeys(&map, KEY_SELECTED_ONLY);
       c.MouseCycleCompleted(0);
     }},
    {"inserted out of order at an index",
     [](LinearTransform& c) {
       AddKeys(c, {0, 10, 20});
       // Index 0 is honoured as given, so the table reads 15, 0, 10, 20.
       c.InsertKeyAt(0, MatrixKey(15, Matrix3(1)));
     }},
    {"an unsorted table copied from a dragged controller",
     [](LinearTransform& c) {
       LinearTransform source(0);
       AddKeys(source, {0, 10, 20, 30});
       SelectKeys(source, {2});
       // The source becomes 0, 10, -5, 30. The copy must not take such a table for a sorted one.
       ShiftMap map(-25);
       source.MapKeys(&map, KEY_SELECTED_ONLY);
       c.CopyFrom(&source);
     }},
    {"times written directly, then announced",
     [](LinearTransform& c) {
       AddKeys(c, {0, 10, 20, 30});
       int index = 0;
       c.FindKey(0, index);  // the order is known sorted before the writes
       c.keys[0].time = 25;
       c.keys[3].time = -5;
       // Direct writes to key times go unseen by the controller, so this call has to follow them
       // before the next lookup.
       c.KeyTimesChanged();
     }},
};

TEST(FindKey, AgreesWithAFrontToBackScanInEveryState) {
  for (const Case& k : kCases) {
    LinearTransform c(0);
    k.build(c);
    ExpectScanAnswers(c, k.name);
  }
}

// Random sequences of sets, removals, drags, duplications, mouse cycles, copies and loads.
TEST(FindKey, AgreesWithAFrontToBackScanAlongRandomEdits) {
  // The fixed seed repeats the same edits on each run, so the run and step in a failure message
  // are enough to reproduce it.
  std::mt19937 rng(9);
  for (int run = 0; run < 30; ++run) {
    LinearTransform c(0);
    for (int step = 0; step < 60; ++step) {
      const int count = c.keys.Count();
      const int op = int(rng() % 7);
      // With fewer than two keys a key is set whatever the draw, which keeps the modulo by count
      // in the other branches from dividing by zero.
      if (op == 0 || count < 2) {
        c.SetKeyValue(TimeValue(rng() % 400) - 200, Matrix3(1));
      } else if (op == 1) {
        c.RemoveKeyRecordAt(int(rng() % count));
      } else if (op == 2) {
        // The flag is set here but not cleared, so keys picked in earlier steps can move along
        // with this one.
        c.keys[int(rng() % count)].selected = 1;
        ShiftMap map(TimeValue(rng() % 200) - 100);
        c.MapKeys(&map, KEY_SELECTED_ONLY);
      } else if (op == 3) {
        c.keys[int(rng() % count)].selected = 1;
        c.DuplicateSelectedKeys(int(rng() % 2));
      } else if (op == 4) {
        // Raised by hand so that the cycle sorts even when no drag came before it.
        keysPendingSort = 1;
        c.MouseCycleCompleted(0);
      } else if (op == 5) {
        // The range includes count itself, which appends after the last key.
        const int at = int(rng() % (count + 1));
        c.InsertKeyAt(at, MatrixKey(TimeValue(rng() % 400) - 200, Matrix3(1)));
      } else {
        // A round trip through a second controller must carry over both the keys and what is known
        // about their order.
        LinearTransform copy(1);
        copy.CopyFrom(&c);
        c.CopyFrom(&copy);
      }
      ExpectScanAnswers(c, "run " + std::to_string(run) + ", step " + std::to_string(step));
    }
  }
}

}  // namespace
