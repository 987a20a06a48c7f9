/*
 * Edits a controller with matrix keys and checks the key times, selection, segments and evaluated
 * values that come out. Each KeyEditingTest case starts from the same three keys, makes its edits
 * on c and compares the table through Times() or by reading the public keys. The pending-sort
 * flag, the hold and the frame length are global, so the fixture puts them back after each case. A
 * drag takes two steps: MapKeys may leave the table out of order, and MouseCycleCompleted sorts
 * and merges it later. The Resampling tests build their own controllers and check what CopyFrom
 * takes from sources of different kinds.
 */
#include "controller/controller_fixture.h"
#include "controller/key_editing_flags.h"
#include "host/keyed_transform.h"
#include "hostapi/animate.h"
#include "hostapi/hold.h"

namespace {

using namespace fixture;

// Keys at 0, 100 and 200 moving along x by 1 per 100 ticks.
class KeyEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (TimeValue t : {0, 100, 200}) AddKey(c, t, Translation(t / 100.0f));
  }
  // MapKeys raises the pending flag and one case changes the frame length; left alone, both would
  // leak into the next case. The member c is destroyed only after this runs, so the hold is reset
  // while the edited controller still exists.
  void TearDown() override {
    keysPendingSort = 0;
    SetTicksPerFrame(160);
    theHold.Reset();
  }
  std::vector<TimeValue> Times() {
    std::vector<TimeValue> times;
    for (const MatrixKey& key : c.keys) times.push_back(key.time);
    return times;
  }
  LinearTransform c{0};
};

// Shifts a time by a fixed amount, so an expected key time is the old one plus delta: 100 becomes
// 150 with a delta of 50.
struct AddingMap : TimeMap {
  explicit AddingMap(TimeValue d) : delta(d) {}
  TimeValue Map(TimeValue t) override { return t + delta; }
  TimeValue delta;
};

TEST_F(KeyEditingTest, Queries) {
  struct Adjacent {
    TimeValue t;
    uint32_t flags;
    int found;
    TimeValue time;
  };
  // Neighbours are strictly before or after: at 100 the key at 100 itself does not count. With no
  // direction flag nothing is found, and a failed search leaves the output at the -1 set below.
  const Adjacent cases[] = {{100, KEY_BEFORE, 1, 0},   {100, KEY_AFTER, 1, 200},
                            {150, KEY_BEFORE, 1, 100}, {0, KEY_BEFORE, 0, -1},
                            {200, KEY_AFTER, 0, -1},   {100, 0, 0, -1}};
  for (const Adjacent& k : cases) {
    TimeValue out = -1;
    EXPECT_EQ(c.AdjacentKeyTime(k.t, k.flags, out), k.found) << k.t << " " << k.flags;
    EXPECT_EQ(out, k.time) << k.t << " " << k.flags;
  }
  EXPECT_EQ(c.KeyCount(), 3);
  EXPECT_EQ(c.KeyTimeAt(2), 200);
  EXPECT_EQ(c.KeyIndexAt(150), -1);
  EXPECT_EQ(c.KeyIndexAt(100), 1);
  EXPECT_EQ(c.HasKeyAtTime(100, 0), 1);
  EXPECT_EQ(c.HasKeyAtTime(101, 0), 0);
}

TEST_F(KeyEditingTest, CollectsKeysOverARange) {
  Tab<TimeValue> times;
  EXPECT_EQ(c.CollectKeyTimes(times, 50, 150, 0), 1);
  ASSERT_EQ(times.Count(), 1);
  EXPECT_EQ(times[0], 100);
  Tab<TimeValue> none;
  EXPECT_EQ(c.CollectKeyTimes(none, 300, 400, 0), 0);
  EXPECT_EQ(none.Count(), 0);

  c.keys[2].selected = 1;
  // Bits count from the first key in the range, not from the start of the table: for 100 to 200,
  // bit 0 is key 1 and bit 1 is key 2. Bit 0 is set beforehand to show that an unselected key
  // clears it.
  BitArray bits(2);
  bits.Set(0);
  EXPECT_EQ(c.CollectKeySelection(bits, 100, 200, 0), 1);
  EXPECT_FALSE(bits[0]);
  EXPECT_TRUE(bits[1]);
}

TEST_F(KeyEditingTest, TimeRangeOfSelectedKeys) {
  EXPECT_EQ(c.GetTimeRange(0), Interval(0, 200));
  EXPECT_TRUE(c.GetTimeRange(KEY_SELECTED_ONLY).Empty());
  c.keys[1].selected = 1;
  EXPECT_EQ(c.GetTimeRange(KEY_SELECTED_ONLY), Interval::Instant(100));
  c.keys[1].selected = 0;
  c.keys[0].selected = c.keys[2].selected = 1;
  // The range runs from the first to the last selected key, across the unselected one at 100.
  EXPECT_EQ(c.GetTimeRange(KEY_SELECTED_ONLY), Interval(0, 200));
  EXPECT_EQ(c.SelectedKeyCount(), 2);
  LinearTransform empty(0);
  EXPECT_TRUE(empty.GetTimeRange(0).Empty());
}

TEST_F(KeyEditingTest, SelectionFromHitsAndMarks) {
  TrackHitTab hits;
  const HitRecord hit{1, 0};
  hits.Append(1, &hit);
  // HIT_IGNORE overrides HIT_SELECT, so the hit key stays unselected.
  c.SelectKeysFromHits(hits, HIT_IGNORE | HIT_SELECT | HIT_CLEAR_ALL);
  EXPECT_EQ(c.SelectedKeyCount(), 0);
  c.keys[0].selected = 1;
  // Clearing has to come before selecting: key 0 loses its selection and key 1 gains one. The
  // other way round nothing would stay selected.
  c.SelectKeysFromHits(hits, HIT_CLEAR_ALL | HIT_SELECT);
  EXPECT_EQ(c.IsKeySelectedAt(0), 0);
  EXPECT_EQ(c.IsKeySelectedAt(1), 1);
  c.SelectKeysFromHits(hits, HIT_DESELECT);
  EXPECT_EQ(c.SelectedKeyCount(), 0);

  EXPECT_EQ(c.MarkedKeyIndex(), -1);
  c.MarkKeyAt(2, 0);
  EXPECT_EQ(c.MarkedKeyIndex(), 2);
  // An index past the last key still removes the old mark from key 2.
  c.MarkKeyAt(7, 0);
  EXPECT_EQ(c.MarkedKeyIndex(), -1);
}

TEST_F(KeyEditingTest, AddKeyTakesTheCurrentValueAndSelectsIt) {
  c.keys[0].selected = 1;
  // Time 50 is halfway between the values 0 and 1, hence 0.5 in the new key. ADD_SELECT replaces
  // the selection, so key 0 drops out and the count is 1.
  c.AddKeyAtTime(50, ADD_SELECT | ADD_MARK);
  ASSERT_EQ(Times(), (std::vector<TimeValue>{0, 50, 100, 200}));
  EXPECT_MATRIX_NEAR(c.keys[1].value, Translation(0.5f), 1e-6);
  EXPECT_EQ(c.SelectedKeyCount(), 1);
  EXPECT_EQ(c.IsKeySelectedAt(1), 1);
  EXPECT_EQ(c.MarkedKeyIndex(), 1);
  // An exact hit overwrites the key with the full value, here the held end key's.
  c.AddKeyAtTime(200, 0);
  EXPECT_EQ(c.KeyCount(), 4);
  EXPECT_EQ(c.keys[3].value, Translation(2));
}

TEST_F(KeyEditingTest, CopyKeyToTimeCopiesTheRawValue) {
  c.CopyKeyToTime(50, 300, 0);
  ASSERT_EQ(Times(), (std::vector<TimeValue>{0, 100, 200, 300}));
  EXPECT_MATRIX_NEAR(c.keys[3].value, Translation(0.5f), 1e-6);
  // The segment from 200 to 300 now runs from 2 to 0.5, with 1.25 at its middle.
  EXPECT_MATRIX_NEAR(EvaluateAbsolute(c, 250), Translation(1.25f), 1e-6);
}

TEST_F(KeyEditingTest, RemovalsKeepSegmentsAlignedAndTheCacheFresh) {
  // This call fills the cache for time 150. The same time is asked for again after the removal,
  // when the key at 100 is the last one and its value 1 is held.
  EXPECT_MATRIX_NEAR(EvaluateAbsolute(c, 150), Translation(1.5f), 1e-6);
  c.RemoveKeyAtTime(200);
  EXPECT_EQ(EvaluateAbsolute(c, 150), Translation(1)) << "no stale cached value after removal";
  c.RemoveKeyAtTime(999);  // no key there: nothing changes
  EXPECT_EQ(c.KeyCount(), 2);
  c.RemoveKeyAt(0);
  EXPECT_EQ(Times(), (std::vector<TimeValue>{100}));
  EXPECT_EQ(c.segments.Count(), 1);
}

TEST_F(KeyEditingTest, RemoveSelectedOrAllKeys) {
  c.keys[0].selected = c.keys[2].selected = 1;
  c.RemoveKeys(KEY_SELECTED_ONLY);
  EXPECT_EQ(Times(), (std::vector<TimeValue>{100}));
  c.RemoveKeys(KEY_ALL);
  EXPECT_EQ(c.KeyCount(), 0);
  EXPECT_EQ(c.segments.Count(), 0);
}

TEST_F(KeyEditingTest, MapKeysMovesSelectedKeysWithFollowers) {
  c.keys[0].selected = 1;
  AddingMap plus50(50);
  // Key 0 is selected and the later keys follow it, so all three move by 50. The flag is raised
  // even though the order has not changed.
  c.MapKeys(&plus50, KEY_SELECTED_ONLY | KEY_FOLLOW);
  EXPECT_EQ(Times(), (std::vector<TimeValue>{50, 150, 250}));
  EXPECT_EQ(keysPendingSort, 1);

  c.keys[0].selected = 0;
  c.keys[1].selected = 1;
  c.MapKeys(&plus50, KEY_SELECTED_ONLY | KEY_FOLLOW | KEY_BACKWARD);
  // Backwards, the key after the selected one comes first and does not follow.
  EXPECT_EQ(Times(), (std::vector<TimeValue>{100, 200, 250}));
  // KEY_ALL moves the unselected keys too, each by 50.
  c.MapKeys(&plus50, KEY_ALL);
  EXPECT_EQ(Times(), (std::vector<TimeValue>{150, 250, 300}));
}

TEST_F(KeyEditingTest, MouseCycleSortsAndMergesAfterADrag) {
  c.keys[0].selected = 1;
  AddingMap plus300(300);
  c.MapKeys(&plus300, KEY_SELECTED_ONLY);
  LinearTransform other(0);
  other.MouseCycleCompleted(0);  // the first controller's mouse cycle consumes the flag
  EXPECT_EQ(keysPendingSort, 0);
  EXPECT_EQ(Times(), (std::vector<TimeValue>{300, 100, 200}));
  // The other controller has used up the flag, so it is raised again by hand to let c sort its own
  // table.
  keysPendingSort = 1;
  c.MouseCycleCompleted(0);
  EXPECT_EQ(Times(), (std::vector<TimeValue>{100, 200, 300}));
  // The moved key took its value 0 along to 300. Halfway from 2 at time 200 that gives 1, which
  // needs segments rebuilt in the new order.
  EXPECT_MATRIX_NEAR(EvaluateAbsolute(c, 250), Translation(1.0f), 1e-6);
}

TEST_F(KeyEditingTest, DuplicateWithOffsetLandsHalfwayOnAFrame) {
  LinearTransform d(0);
  AddKey(d, 0, Translation(0));
  AddKey(d, 4800, Translation(1));
  d.keys[0].selected = 1;
  // Halfway from 0 to 4800 is 2400, which is 15 frames of 160 ticks. The selected key at 2400
  // stands at index 0, out of order until the mouse cycle completes.
  d.DuplicateSelectedKeys(1);
  ASSERT_EQ(d.KeyCount(), 3);
  EXPECT_EQ(d.keys[0].time, 2400);
  EXPECT_EQ(d.keys[0].selected, 1);
  EXPECT_EQ(d.keys[1].selected, 0);
  d.MouseCycleCompleted(0);
  ASSERT_EQ(d.KeyCount(), 3);
  EXPECT_EQ(d.keys[0].time, 0);
  EXPECT_EQ(d.keys[1].time, 2400);
  EXPECT_EQ(d.keys[2].time, 4800);
  EXPECT_EQ(d.IsKeySelectedAt(1), 1);
  EXPECT_EQ(d.segments.Count(), 3);

  SetTicksPerFrame(1000);  // the halfway point falls on a whole frame
  d.keys[1].selected = 0;
  d.keys[0].selected = 1;
  // The next key is now at 2400, so the halfway point is 1200, and with frames of 1000 ticks the
  // key lands on 1000.
  d.DuplicateSelectedKeys(1);
  EXPECT_EQ(d.keys[0].time, 1000);
}

TEST_F(KeyEditingTest, DuplicateWithoutOffsetMergesBack) {
  c.keys[1].selected = 1;
  c.DuplicateSelectedKeys(0);
  EXPECT_EQ(Times(), (std::vector<TimeValue>{0, 100, 100, 200}));
  c.MouseCycleCompleted(0);
  EXPECT_EQ(Times(), (std::vector<TimeValue>{0, 100, 200}));
  EXPECT_EQ(c.IsKeySelectedAt(1), 1) << "the selected copy survives";
}

TEST_F(KeyEditingTest, ReparentingKeepsWorldTransforms) {
  const Matrix3 oldParent = RotationZ(0.7) * Translation(1, 2, 3);
  const Matrix3 newParent = Scale(2) * Translation(-4, 0, 1);
  std::vector<Matrix3> world;
  // A key's value is local to its parent, and value * parent gives the world transform that has to
  // survive the change.
  for (const MatrixKey& key : c.keys) world.push_back(key.value * oldParent);
  EXPECT_EQ(c.ReparentKeys(0, oldParent, newParent, Matrix3(1)), 1);
  for (int i = 0; i < c.KeyCount(); ++i)
    EXPECT_MATRIX_NEAR(c.keys[i].value * newParent, world[i], 1e-5) << "key " << i;
  // Segment i is the step from key i to key i + 1, so it must be derived again from the new local
  // values.
  EXPECT_MATRIX_NEAR(c.segments[0], Inverse(c.keys[0].value) * c.keys[1].value, 1e-6);
}

TEST_F(KeyEditingTest, EditsAreUndoable) {
  theHold.Begin();
  c.RemoveKeys(KEY_ALL);
  theHold.Accept("remove");
  theHold.Undo();
  EXPECT_EQ(Times(), (std::vector<TimeValue>{0, 100, 200}));
  EXPECT_EQ(c.segments.Count(), 3);
}

TEST(Resampling, TakesKeysFromEverySubController) {
  KeyedTransformControl source;
  source.position.SetKey(0, Point3(0, 0, 0));
  source.position.SetKey(100, Point3(10, 0, 0));
  // The key times 0 and 100, 100, and 50 unite to 0, 50 and 100, hence three keys.
  source.rotation.SetKey(100, Point3(0, 0, 1));  // shares a time: sampled once
  source.scale.SetKey(50, Point3(2, 2, 2));
  LinearTransform c(0);
  c.CopyFrom(&source);
  EXPECT_FALSE(Animating()) << "animate mode is restored";
  ASSERT_EQ(c.KeyCount(), 3);
  for (int i = 0; i < 3; ++i) {
    Matrix3 expected(1);
    Interval valid = FOREVER;
    source.EvaluateAt(c.keys[i].time, &expected, valid, CTRL_ABSOLUTE);
    EXPECT_MATRIX_NEAR(c.keys[i].value, expected, 1e-6) << "key " << i;
  }
  EXPECT_EQ(c.keys[1].time, 50);
}

TEST(Resampling, TakesTheConstantValueOfAControllerWithoutKeys) {
  KeyedTransformControl source;
  source.position.SetRest(Point3(1, 2, 3));
  SmoothTransform c(0);
  c.CopyFrom(&source);
  EXPECT_EQ(c.KeyCount(), 0);
  // The tolerance is zero because the constant is taken over, not interpolated.
  EXPECT_MATRIX_NEAR(EvaluateAbsolute(c, 777), Translation(1, 2, 3), 0);
}

TEST(Resampling, TakesTheKeysOfTheOtherSchemeClass) {
  LinearTransform source(0);
  AddKey(source, 0, Translation(0));
  AddKey(source, 100, Scale(2));
  SmoothTransform c(0);
  c.CopyFrom(&source);
  ASSERT_EQ(c.KeyCount(), 2);
  EXPECT_EQ(c.keys[1].value, Scale(2));
}

}  // namespace
