/*
 * Checks the key table behaviour that LinearTransform and SmoothTransform share through
 * MatrixKeyControl, running each typed test once per class. Next to its keys a controller keeps a
 * table of segments with one entry per key, and inserting, removing and copying must keep the two
 * in step. The tests read and write the public fields directly, so they can set up states that no
 * normal edit would produce and see whether these are copied, sorted or kept.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "schemes/linear_transform.h"
#include "schemes/smooth_transform.h"

namespace {

// Clone hands back a heap object that is released through its own DeleteThis, so a plain delete is
// not used on it.
template <class T>
struct Deleter {
  void operator()(T* p) const { p->DeleteThis(); }
};
template <class T>
using Owned = std::unique_ptr<T, Deleter<T>>;

Matrix3 Translation(float x, float y, float z) {
  return TransMatrix(Point3(x, y, z));
}

// The segment table belongs to the derived classes, so it is reached by a cast. The pointer cast
// yields null for a smooth controller; the reference cast after it throws if the object is neither
// class.
int SegmentCount(MatrixKeyControl& c) {
  if (auto* linear = dynamic_cast<LinearTransform*>(&c)) return linear->segments.Count();
  return dynamic_cast<SmoothTransform&>(c).segments.Count();
}

// Returns the live table, not a copy, so tests can write entries through it.
SegmentTable& Segments(MatrixKeyControl& c) {
  if (auto* linear = dynamic_cast<LinearTransform*>(&c)) return linear->segments;
  return dynamic_cast<SmoothTransform&>(c).segments;
}

template <class T>
class KeyTableTest : public ::testing::Test {};
using Classes = ::testing::Types<LinearTransform, SmoothTransform>;
TYPED_TEST_SUITE(KeyTableTest, Classes);

// A cache holding the identity with validity FOREVER is what makes a controller without keys
// evaluate to the identity at any time.
TYPED_TEST(KeyTableTest, FreshControllerIsIdentityForAllTime) {
  TypeParam c(0);
  EXPECT_EQ(c.keys.Count(), 0);
  EXPECT_EQ(SegmentCount(c), 0);
  EXPECT_EQ(c.cacheValidity, FOREVER);
  EXPECT_EQ(c.cachedValue, Matrix3(1));
  EXPECT_EQ(c.previousValue, Matrix3(1));
  EXPECT_EQ(c.GetORT(ORT_BEFORE), ORT_CONSTANT);
  EXPECT_EQ(c.GetORT(ORT_AFTER), ORT_CONSTANT);
  EXPECT_EQ(c.SuperClassID(), CTRL_MATRIX3_CLASS_ID);
}

// Constructed with 1, the controller starts with an empty validity, so the identity in the cache
// does not count as a computed value. With 0 it would be valid for all time.
TYPED_TEST(KeyTableTest, ControllerForLoadingHasEmptyCache) {
  TypeParam c(1);
  EXPECT_TRUE(c.cacheValidity.Empty());
  EXPECT_EQ(c.cachedValue, Matrix3(1));
  EXPECT_EQ(c.keys.Count(), 0);
}

TYPED_TEST(KeyTableTest, FindKeyScansForFirstKeyAtOrAfter) {
  TypeParam c(0);
  int index = -1;
  EXPECT_EQ(c.FindKey(100, index), 0);
  EXPECT_EQ(index, 0);

  c.SetKeyValue(0, Translation(1, 0, 0));
  c.SetKeyValue(100, Translation(2, 0, 0));
  c.SetKeyValue(200, Translation(3, 0, 0));
  struct Case {
    TimeValue t;
    int hit;
    int index;
  };
  // On a miss the index is where a key at that time would go: 0 for -5, 1 for 50, and 3, the key
  // count, for 201.
  for (const Case& k : {Case{-5, 0, 0}, Case{0, 1, 0}, Case{50, 0, 1}, Case{100, 1, 1},
                        Case{200, 1, 2}, Case{201, 0, 3}}) {
    EXPECT_EQ(c.FindKey(k.t, index), k.hit) << "t = " << k.t;
    EXPECT_EQ(index, k.index) << "t = " << k.t;
  }
}

// Selection and mark belong to the key and not to its value, so setting a new value at the same
// time must leave them alone.
TYPED_TEST(KeyTableTest, SetKeyValueOverwritesOnlyTheValueOnAnExactHit) {
  TypeParam c(0);
  c.SetKeyValue(100, Translation(1, 0, 0));
  c.keys[0].selected = 1;
  c.keys[0].marked = 1;
  Matrix3 next = Translation(5, 6, 7);
  next.flags |= 0x40000;
  c.SetKeyValue(100, next);
  ASSERT_EQ(c.keys.Count(), 1);
  EXPECT_EQ(c.keys[0].value, next);
  EXPECT_EQ(c.keys[0].selected, 1);
  EXPECT_EQ(c.keys[0].marked, 1);
}

TYPED_TEST(KeyTableTest, CloneIsAnIndependentCopy) {
  TypeParam source(0);
  source.SetKeyValue(0, Translation(1, 2, 3));
  source.SetKeyValue(4800, ScaleMatrix(Point3(2, 2, 2)));
  source.keys[1].selected = 1;
  source.keys[0].marked = 1;
  source.SetORT(ORT_OSCILLATE, ORT_AFTER);
  source.SetAFlag(0x100000);
  source.hostWord = 0x5a5a;
  // The cache fields get values that these keys would not produce, so finding them in the clone
  // proves that they were copied and not recomputed.
  source.cachedValue = Translation(9, 9, 9);
  source.cacheValidity = Interval(10, 20);
  source.previousValue = Translation(4, 4, 4);
  // Likewise differs from the real step between the two keys, so it would be lost if the clone
  // rebuilt its segments.
  Segments(source)[0] = Translation(7, 7, 7);

  Owned<TypeParam> copy(dynamic_cast<TypeParam*>(source.Clone(NoRemap())));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->aflag, source.aflag);
  EXPECT_EQ(copy->hostWord, source.hostWord);
  EXPECT_EQ(copy->GetORT(ORT_AFTER), ORT_OSCILLATE);
  EXPECT_EQ(copy->cachedValue, source.cachedValue);
  EXPECT_EQ(copy->cacheValidity, source.cacheValidity);
  EXPECT_EQ(copy->previousValue, source.previousValue);
  ASSERT_EQ(copy->keys.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(copy->keys[i].time, source.keys[i].time);
    EXPECT_EQ(copy->keys[i].value, source.keys[i].value);
    EXPECT_EQ(copy->keys[i].selected, source.keys[i].selected);
    EXPECT_EQ(copy->keys[i].marked, source.keys[i].marked);
  }
  ASSERT_EQ(SegmentCount(*copy), 2);
  EXPECT_EQ(Segments(*copy)[0], Translation(7, 7, 7));

  // Changes the clone's keys, a key value and a segment, then checks that none of it reaches the
  // source, which rules out shared storage.
  copy->SetKeyValue(2400, Matrix3(1));
  copy->keys[0].value = Matrix3(1);
  Segments(*copy)[0] = Matrix3(1);
  EXPECT_EQ(source.keys.Count(), 2);
  EXPECT_EQ(source.keys[0].value, Translation(1, 2, 3));
  EXPECT_EQ(Segments(source)[0], Translation(7, 7, 7));
}

TYPED_TEST(KeyTableTest, SameClassCopyFromTakesStateAndNotifies) {
  TypeParam source(0);
  source.SetKeyValue(10, Translation(1, 0, 0));
  source.SetORT(ORT_CYCLE, ORT_BEFORE);
  TypeParam target(0);
  target.SetKeyValue(0, Translation(5, 0, 0));
  // The target starts with more keys than the source, so leftovers in either table would show up
  // in the counts below.
  target.SetKeyValue(20, Translation(6, 0, 0));

  // Counts the notifications and keeps the last one for inspection; DependOn has to register it
  // before the copy.
  struct Listener : ReferenceMaker {
    int heard = 0;
    RefNotification last;
    RefResult NotifyRefChanged(const RefNotification& n) override {
      ++heard;
      last = n;
      return REF_SUCCEED;
    }
  } listener;
  listener.DependOn(&target);

  target.CopyFrom(&source);
  ASSERT_EQ(target.keys.Count(), 1);
  EXPECT_EQ(target.keys[0].time, 10);
  EXPECT_EQ(SegmentCount(target), 1);
  EXPECT_EQ(target.GetORT(ORT_BEFORE), ORT_CYCLE);
  // Exactly one message is expected for the whole copy, not one per key, and it covers all time.
  ASSERT_EQ(listener.heard, 1);
  EXPECT_EQ(listener.last.changeInterval, FOREVER);
  EXPECT_EQ(listener.last.partMask, 0xfffu);
  EXPECT_EQ(listener.last.message, 0x50);
  EXPECT_EQ(listener.last.filter, 0xfffffff0u);
  EXPECT_TRUE(listener.last.propagate);
  EXPECT_EQ(listener.last.target, nullptr);
  EXPECT_EQ(listener.last.sender, &target);
}

// Roughly one step in three removes a key when there is one. Times come from -1000 to 999, so some
// sets hit an existing key and must add neither a key nor a segment.
TYPED_TEST(KeyTableTest, SegmentsStayAlignedWithKeys) {
  TypeParam c(0);
  std::mt19937 random(20261222);
  for (int step = 0; step < 500; ++step) {
    const int count = c.keys.Count();
    if (count > 0 && random() % 3 == 0) {
      c.RemoveKeyRecordAt(static_cast<int>(random() % count));
    } else {
      const TimeValue t = static_cast<TimeValue>(random() % 2000) - 1000;
      c.SetKeyValue(t, Translation(float(t), 0, 0));
    }
    ASSERT_EQ(SegmentCount(c), c.keys.Count()) << "after step " << step;
  }
  // Strictly less, because setting a key at an occupied time overwrites it and never makes a
  // second one.
  for (int i = 1; i < c.keys.Count(); ++i) EXPECT_LT(c.keys[i - 1].time, c.keys[i].time);
}

TYPED_TEST(KeyTableTest, SortKeysOrdersByTime) {
  TypeParam c(0);
  for (TimeValue t : {0, 10, 20, 30}) c.SetKeyValue(t, Translation(float(t), 0, 0));
  // Writing the times directly leaves the table at 25, 10, 20, -5.
  c.keys[0].time = 25;
  c.keys[3].time = -5;
  c.SortKeys();
  const TimeValue expected[] = {-5, 10, 20, 25};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.keys[i].time, expected[i]);
  // The values must travel with their times: the key now at -5 was created at 30, and the one at
  // 25 was created at 0.
  EXPECT_EQ(c.keys[0].value, Translation(30, 0, 0));
  EXPECT_EQ(c.keys[3].value, Translation(0, 0, 0));
}

// A point is scaled by 2 and then moved by 1, so the translation reads 1. The other order would
// make it 2.
TYPED_TEST(KeyTableTest, TransformAllKeysAppliesTheMatrixOnTheRight) {
  TypeParam c(0);
  c.SetKeyValue(0, ScaleMatrix(Point3(2, 2, 2)));
  c.SetKeyValue(10, Matrix3(1));
  c.TransformAllKeys(Translation(1, 0, 0));
  // Scale first, then the translation: the translation is not scaled.
  EXPECT_EQ(c.keys[0].value.GetTrans(), Point3(1, 0, 0));
  EXPECT_EQ(c.keys[0].value[0][0], 2.0f);
  EXPECT_EQ(c.keys[1].value.GetTrans(), Point3(1, 0, 0));
}

// The single tick guards against integer division, which would give 0, and the negative time
// checks that the sign survives.
TEST(KeyTable, TicksToSecondsDividesBy4800) {
  EXPECT_EQ(MatrixKeyControl::TicksToSeconds(4800), 1.0);
  EXPECT_EQ(MatrixKeyControl::TicksToSeconds(-2400), -0.5);
  EXPECT_EQ(MatrixKeyControl::TicksToSeconds(1), 1.0 / 4800.0);
}

}  // namespace
