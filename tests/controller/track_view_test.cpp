/*
 * Checks where keys are drawn as dots on a track and which keys a hit rectangle picks. Draw() runs
 * DrawKeys on a recording GDI context and returns the shapes, and Hits() runs HitTestKeys and
 * returns key indices. Both calls place a key at its time multiplied by the zoom, rounded, less
 * the scroll. Both also work on a limited range of ticks and can stop at a key beyond it, so the
 * order of the table matters. The recording is global, so tests that draw case by case reset it
 * and take a new context each time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "controller/controller_fixture.h"
#include "controller/track_view_flags.h"
#include "host/gdi_recorder.h"

namespace {

using fixture::Translation;

// All three channels are equal, so the byte order of a GDI colour makes no difference.
constexpr uint32_t kGray = 0x808080;
constexpr uint32_t kWhite = 0xffffff;

class TrackViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gdi::ResetRecording();
    dc = gdi::CreateRecordingContext();
  }
  void TearDown() override { gdi::ResetRecording(); }

  // Keys in the given index order; a table left unsorted is what a key drag leaves.
  void SetKeys(const std::vector<TimeValue>& times, const std::vector<int>& selected = {}) {
    // The times are written a second time by index, so the table keeps the given order even where
    // adding a key would sort it: {0, 20000, 50} stays as it is. Indices count from 0, so the
    // table has to be empty before the call.
    for (TimeValue t : times) c.SetKeyValue(t, Translation(float(t)));
    for (int i = 0; i < int(times.size()); ++i) c.keys[i].time = times[i];
    for (int i : selected) c.keys[i].selected = 1;
  }
  std::vector<gdi::Shape> Draw(const Rect& paint, float zoom, int scroll, uint32_t flags = 0) {
    EXPECT_EQ(c.DrawKeys(nullptr, dc, track, paint, zoom, scroll, flags), 1);
    // The list covers everything drawn into dc so far, so a second Draw on the same context
    // returns the earlier dots as well.
    return gdi::DrawnShapes(dc);
  }
  // Key index of each hit, checking that every record carries the test's flags.
  std::vector<int> Hits(const Box2& hitRect, float zoom, int scroll, uint32_t flags) {
    TrackHitTab hits;
    EXPECT_EQ(c.HitTestKeys(hits, hitRect, track, zoom, scroll, flags), 1);
    std::vector<int> indices;
    for (const HitRecord& h : hits) {
      EXPECT_EQ(h.flags, flags);
      indices.push_back(h.index);
    }
    return indices;
  }
  // Key times of the drawn dots, from their centres.
  static std::vector<int> Centres(const std::vector<gdi::Shape>& shapes) {
    std::vector<int> xs;
    // A dot reaches 4 pixels to each side, so the sum of its edges is even and the division is
    // exact for negative pixels too: (-12 + -4) / 2 = -8.
    for (const gdi::Shape& s : shapes) xs.push_back((s.rect.left + s.rect.right) / 2);
    return xs;
  }

  LinearTransform c{0};
  HDC dc = nullptr;
  Rect track{0, 0, 200, 30};  // dots on y = 15
  // Large enough to hold the centres of the keys used with it, which leaves the tick window and
  // the flags to decide.
  Box2 everywhere{-100000, -100000, 100000, 100000};
};

TEST_F(TrackViewTest, DotIsEightByTenAroundTheKeyPixel) {
  struct Case {
    float zoom;
    int scroll;
    Rect track;
    Rect dot;
  };
  // 4800 ticks at 0.01 give pixel 48, so the dot spans 44 to 52, and 10 to 20 around y = 15. A
  // scroll of 10 moves it left to 34.
  const Case cases[] = {
      {0.01f, 0, {0, 0, 200, 30}, {44, 10, 52, 20}},
      {0.01f, 10, {0, 0, 200, 30}, {34, 10, 42, 20}},
      {0.5f, 0, {0, 0, 200, 30}, {2396, 10, 2404, 20}},
      {0.01f, 0, {0, 0, 200, 31}, {44, 10, 52, 20}},     // (0 + 31) / 2 = 15
      {0.01f, 0, {0, -31, 200, 0}, {44, -20, 52, -10}},  // -31 / 2 = -15, towards zero
  };
  SetKeys({4800});
  for (const Case& k : cases) {
    gdi::ResetRecording();
    dc = gdi::CreateRecordingContext();
    track = k.track;
    const std::vector<gdi::Shape> dots = Draw({-10000, 0, 10000, 30}, k.zoom, k.scroll);
    ASSERT_EQ(dots.size(), 1u) << k.zoom << " " << k.scroll;
    const Rect& r = dots[0].rect;
    EXPECT_EQ(r.left, k.dot.left) << k.zoom << " " << k.scroll;
    EXPECT_EQ(r.top, k.dot.top) << k.zoom << " " << k.scroll;
    EXPECT_EQ(r.right, k.dot.right) << k.zoom << " " << k.scroll;
    EXPECT_EQ(r.bottom, k.dot.bottom) << k.zoom << " " << k.scroll;
    EXPECT_EQ(dots[0].selection.outline, 0x000000u);
  }
}

TEST_F(TrackViewTest, KeysAtTheEndsOfTheTickRangeDrawAndHitAtTheirPixels) {
  // Times and scrolls at the ends of the int range, where the visible range reaches past it
  // and the pixel is the difference of two numbers near its ends.
  struct Case {
    TimeValue time;
    float zoom;
    int scroll;
    int centre;
  };
  // 0x7fffffff has no exact float: in single precision it becomes 0x80000000, which no longer fits
  // an int. In the third case the product is 0x3fffff80, and taking off the scroll leaves 50.
  const Case cases[] = {
      {0x7fffffff, 1.0f, 0x7fffffff - 100, 100},
      {0x7fffffff, 1.0f, 0x7fffffff, 0},
      {0x7fffff00, 0.5f, 0x3fffff80 - 50, 50},
      {-0x7fffffff, 1.0f, INT32_MIN, 1},
      // -536870911.75 + 0.5 rounds down to -536870912.
      {-0x7fffffff, 0.25f, -0x20000000 - 8, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.time << " at " << k.zoom << ", scroll " << k.scroll);
    while (c.keys.Count() > 0) c.RemoveKeyRecordAt(0);
    SetKeys({k.time});
    gdi::ResetRecording();
    dc = gdi::CreateRecordingContext();
    EXPECT_EQ(Centres(Draw({0, 0, 200, 30}, k.zoom, k.scroll)), std::vector<int>{k.centre});
    // One pixel to each side of the centre is enough, so a pixel off by more than one would miss.
    EXPECT_EQ(Hits({k.centre - 1, 0, k.centre + 1, 30}, k.zoom, k.scroll, 0), std::vector<int>{0});
  }
}

TEST_F(TrackViewTest, SelectedKeysAreWhiteOnlyWithTheShowSelectedFlag) {
  SetKeys({0, 100, 200}, {1});
  struct Case {
    uint32_t flags;
    uint32_t fills[3];
  };
  // The last two cases differ only in the lowest bit, which shows that the other bits do not
  // affect the fill.
  const Case cases[] = {{0, {kGray, kGray, kGray}},
                        {DRAW_SHOW_SELECTED, {kGray, kWhite, kGray}},
                        {0xfffffffe, {kGray, kGray, kGray}},
                        {0xffffffff, {kGray, kWhite, kGray}}};
  for (const Case& k : cases) {
    gdi::ResetRecording();
    dc = gdi::CreateRecordingContext();
    const std::vector<gdi::Shape> dots = Draw({-50, 0, 250, 30}, 1.0f, 0, k.flags);
    ASSERT_EQ(dots.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(dots[i].selection.filled);
      EXPECT_EQ(dots[i].selection.fill, k.fills[i]) << std::hex << k.flags << " key " << i;
    }
  }
}

TEST_F(TrackViewTest, VisibleRangeExcludesItsStartAndIncludesItsEnd) {
  // Paint 0..100 at 0.01 pixel per tick is widened by 8 pixels: ticks (-800, 10800].
  SetKeys({-800, -799, 10800, 10801});
  // -799 ticks are -7.99 pixels and round to -8, while 10800 ticks give 108. The keys one tick
  // further out are dropped although their dots would be at almost the same pixels.
  EXPECT_EQ(Centres(Draw({0, 0, 100, 30}, 0.01f, 0)), (std::vector<int>{-8, 108}));
}

TEST_F(TrackViewTest, VisibleRangeRoundsScrollOverZoomToSinglePrecision) {
  // scroll / zoom = 524461.5276..., 524461.5 in single precision: the range is
  // (525461, 527461]; without that rounding it would be (525462, 527462].
  SetKeys({525461, 525462, 527461, 527462});
  // Widened by 8, the paint area is 13 to 39, about 1000 to 3000 ticks after scroll / zoom. That
  // leaves the two middle keys, whose dots are centred on those same pixels.
  const std::vector<gdi::Shape> dots = Draw({21, 0, 31, 30}, 0.013f, 6818);
  EXPECT_EQ(Centres(dots), (std::vector<int>{13, 39}));
}

TEST_F(TrackViewTest, DrawingStopsAtTheFirstKeyBeyondTheRange) {
  // As a drag leaves them: the key at 50 comes after one beyond the range.
  SetKeys({0, 20000, 50});
  // The key at 50 would be visible, but the loop has already ended at 20000.
  EXPECT_EQ(Centres(Draw({0, 0, 100, 30}, 1.0f, 0)), (std::vector<int>{0}));
}

TEST_F(TrackViewTest, OneBrushPerCallCreatedAndDeletedAndNoStockObjectDeleted) {
  // Without keys the brush is still created and deleted once per call.
  for (size_t keyCount : {0, 3}) {
    gdi::ResetRecording();
    dc = gdi::CreateRecordingContext();
    // With a white dot last, the created brush is the one in use when the loop ends. GDI does not
    // delete a brush that is still selected, so it has to be swapped out first.
    if (keyCount) SetKeys({10, 20, 30}, {0, 2});  // the last dot white
    Draw({0, 0, 100, 30}, 1.0f, 0, DRAW_SHOW_SELECTED);
    Draw({0, 0, 100, 30}, 1.0f, 0, DRAW_SHOW_SELECTED);

    const auto created = gdi::RecordedCalls(gdi::Call::CreateSolidBrush);
    const auto deleted = gdi::RecordedCalls(gdi::Call::DeleteObject);
    ASSERT_EQ(created.size(), 2u);
    ASSERT_EQ(deleted.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(created[i].argument, 0xffffff);
      EXPECT_EQ(deleted[i].object, created[i].returnedObject);
      EXPECT_EQ(deleted[i].returned, 1);
    }
    EXPECT_TRUE(gdi::Faults().empty()) << "no stock object deleted, none deleted while selected";
    EXPECT_TRUE(gdi::LiveObjects().empty());
    EXPECT_EQ(gdi::DrawnShapes(dc).size(), 2 * keyCount);
  }
}

TEST_F(TrackViewTest, BlackPenIsSelectedBeforeDrawingAndStaysWithTheNullBrush) {
  SetKeys({10});
  Draw({0, 0, 100, 30}, 1.0f, 0);
  const std::vector<gdi::CallRecord>& calls = gdi::RecordedCalls();
  HGDIOBJ pen = GetStockObject(BLACK_PEN);
  size_t penSelected = calls.size();
  size_t firstEllipse = calls.size();
  // Walking backwards leaves the earliest index of each call in its variable. The start value
  // calls.size() stands for not found.
  for (size_t i = calls.size(); i-- > 0;) {
    if (calls[i].call == gdi::Call::SelectObject && calls[i].object == pen) penSelected = i;
    if (calls[i].call == gdi::Call::Ellipse) firstEllipse = i;
  }
  ASSERT_LT(firstEllipse, calls.size());
  EXPECT_LT(penSelected, firstEllipse);
  const gdi::Selection after = gdi::CurrentSelection(dc);
  // The null brush takes the place of the created one, which can then be deleted.
  EXPECT_EQ(after.brush, GetStockObject(NULL_BRUSH));
  EXPECT_EQ(after.pen, pen);
}

TEST_F(TrackViewTest, DrawingIntoABadContextDrawsNothingAndLeaksNothing) {
  SetKeys({10, 20});
  // A null context still returns 1, and the brush must be released on this path as well.
  EXPECT_EQ(c.DrawKeys(nullptr, nullptr, track, {0, 0, 100, 30}, 1.0f, 0, 0), 1);
  EXPECT_TRUE(gdi::LiveObjects().empty());
  EXPECT_TRUE(gdi::DrawnShapes(dc).empty());
}

TEST_F(TrackViewTest, HitsAreKeysWhoseCentreLiesInTheRectangle) {
  SetKeys({100, 200, 300});
  struct Case {
    Box2 rect;
    std::vector<int> hits;
  };
  // Only the centre counts: the dot of the key at 200 reaches to 204, yet a rectangle from 201
  // does not hit it.
  const Case cases[] = {
      {{150, 0, 300, 30}, {1, 2}},  // edges included
      {{201, 0, 299, 30}, {}},
      {{0, 15, 400, 15}, {0, 1, 2}},  // y = 15 exactly
      {{0, 16, 400, 30}, {}},
  };
  // With the fixture's width of 200 the window would end at tick 204 and leave out the key at 300.
  track = {0, 0, 500, 30};
  for (const Case& k : cases) EXPECT_EQ(Hits(k.rect, 1.0f, 0, 0), k.hits) << k.rect.left;
}

TEST_F(TrackViewTest, HitTestFlags) {
  SetKeys({100, 200, 300, 400}, {1, 3});
  struct Case {
    uint32_t flags;
    Box2 rect;
    std::vector<int> hits;
  };
  // The two selection filters exclude each other, so together they let nothing through.
  // HIT_FIRST_ONLY counts only keys that pass the rectangle and the filters: from pixel 150 on,
  // the first unselected key is key 2.
  const Case cases[] = {
      {0, everywhere, {0, 1, 2, 3}},
      {HIT_SELECTED_ONLY, everywhere, {1, 3}},
      {HIT_UNSELECTED_ONLY, everywhere, {0, 2}},
      {HIT_SELECTED_ONLY | HIT_UNSELECTED_ONLY, everywhere, {}},
      {HIT_FIRST_ONLY, everywhere, {0}},
      {HIT_FIRST_ONLY, {250, 0, 500, 30}, {2}},  // the first in the rectangle
      {HIT_FIRST_ONLY | HIT_SELECTED_ONLY, {150, 0, 500, 30}, {1}},
      {HIT_FIRST_ONLY | HIT_UNSELECTED_ONLY, {150, 0, 500, 30}, {2}},
  };
  track = {0, 0, 500, 30};
  for (const Case& k : cases) EXPECT_EQ(Hits(k.rect, 1.0f, 0, k.flags), k.hits) << k.flags;
}

TEST_F(TrackViewTest, HitWindowIsTheTrackWidenedByFourTicks) {
  // Track 0..100 at 0.01 pixel per tick spans ticks 0..10000; the window is (-4, 10004].
  // Keys just outside it still have their centres in the hit rectangle.
  SetKeys({-4, -3, 10004, 10005});
  track = {0, 0, 100, 30};
  EXPECT_EQ(Hits(everywhere, 0.01f, 0, 0), (std::vector<int>{1, 2}));
}

TEST_F(TrackViewTest, HitWindowRoundsScrollOverZoomToSinglePrecision) {
  // The track's ticks are 525461..527461 with the rounding, 525462..527462 without it.
  SetKeys({525457, 525458, 527465, 527466});
  track = {13, 0, 39, 30};
  EXPECT_EQ(Hits(everywhere, 0.013f, 6818, 0), (std::vector<int>{1, 2}));
}

TEST_F(TrackViewTest, HitsAppendToTheListAndNoKeysLeaveItAlone) {
  TrackHitTab hits;
  const HitRecord earlier{7, 0x40};
  hits.Append(1, &earlier);
  EXPECT_EQ(c.HitTestKeys(hits, everywhere, track, 1.0f, 0, 0), 1);
  ASSERT_EQ(hits.Count(), 1);
  SetKeys({10, 20});
  // The list already holds a record, yet one more is added: first means the first of this call,
  // not of the list.
  c.HitTestKeys(hits, everywhere, track, 1.0f, 0, HIT_FIRST_ONLY);
  ASSERT_EQ(hits.Count(), 2);
  EXPECT_EQ(hits[0].index, 7);
  EXPECT_EQ(hits[0].flags, 0x40u);
  EXPECT_EQ(hits[1].index, 0);
  EXPECT_EQ(hits[1].flags, HIT_FIRST_ONLY);
}

TEST_F(TrackViewTest, HitTestStopsBeyondTheWindowButNotOnAKeyTheFiltersSkip) {
  // Unsorted, as a drag leaves them: the key at 50 follows one beyond the window.
  SetKeys({0, 20000, 50}, {0, 2});
  track = {0, 0, 100, 30};
  EXPECT_EQ(Hits(everywhere, 1.0f, 0, 0), (std::vector<int>{0}));
  // The unselected key at 20000 is skipped by the filter before its time can end the search, so
  // the key at 50 is still reached.
  EXPECT_EQ(Hits(everywhere, 1.0f, 0, HIT_SELECTED_ONLY), (std::vector<int>{0, 2}));
}

}  // namespace
