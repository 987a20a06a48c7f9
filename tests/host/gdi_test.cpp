/*
 * Draws through GDI calls that a recorder answers, then checks what was noted: the calls in order,
 * the objects selected at the time, faults, live objects and the shapes of a context, and last the
 * SVG and PNG pictures made from those shapes. The record is shared by the contexts and outlives a
 * test, so the fixtures reset it and then create a context, as a reset also forgets contexts. A
 * brush is made, selected, drawn with, deselected and then deleted; the misuse table breaks that
 * order or passes bad handles. Colours are passed as 0xbbggrr, while the pictures hold 0xrrggbb.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "host/gdi_recorder.h"
#include "hostapi/gdi.h"

namespace {

using gdi::Call;
using gdi::Fault;

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gdi::ResetRecording();
    dc = gdi::CreateRecordingContext();
  }
  void TearDown() override { gdi::ResetRecording(); }
  HDC dc = nullptr;
};

TEST_F(GdiTest, RecordsEachCallInOrderWithTheObjectsSelectedAfterIt) {
  HBRUSH red = CreateSolidBrush(0x0000ff);
  HGDIOBJ pen = GetStockObject(BLACK_PEN);
  // Returns the object it replaces, here the white stock brush a new context starts with.
  HGDIOBJ replaced = SelectObject(dc, red);
  EXPECT_EQ(Ellipse(dc, 1, 2, 9, 12), 1);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  EXPECT_EQ(DeleteObject(red), 1);

  EXPECT_EQ(replaced, GetStockObject(WHITE_BRUSH));
  const std::vector<gdi::CallRecord>& calls = gdi::RecordedCalls();
  // The stock brush is fetched before the SelectObject that takes it as an argument, and the last
  // GetStockObject comes from the check just above.
  const Call expected[] = {Call::CreateSolidBrush, Call::GetStockObject, Call::SelectObject,
                           Call::Ellipse,          Call::GetStockObject, Call::SelectObject,
                           Call::DeleteObject,     Call::GetStockObject};
  ASSERT_EQ(calls.size(), std::size(expected));
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].call, expected[i]) << i;

  EXPECT_EQ(calls[0].argument, 0x0000ff);
  EXPECT_EQ(calls[0].returnedObject, red);
  EXPECT_EQ(calls[1].argument, BLACK_PEN);
  EXPECT_EQ(calls[1].returnedObject, pen);

  const gdi::CallRecord& drawn = calls[3];
  EXPECT_EQ(drawn.dc, dc);
  EXPECT_EQ(drawn.rect.left, 1);
  EXPECT_EQ(drawn.rect.top, 2);
  EXPECT_EQ(drawn.rect.right, 9);
  EXPECT_EQ(drawn.rect.bottom, 12);
  EXPECT_EQ(drawn.selection.brush, red);
  // No pen was selected, so this is the black one a new context holds.
  EXPECT_EQ(drawn.selection.pen, pen);
  EXPECT_TRUE(drawn.selection.filled);
  EXPECT_EQ(drawn.selection.fill, 0x0000ffu);
  EXPECT_EQ(drawn.selection.outline, 0x000000u);

  // The hollow brush selected after the ellipse shows in that call's record, not in the
  // ellipse's.
  EXPECT_FALSE(calls[5].selection.filled);
  EXPECT_EQ(calls[6].object, red);
  EXPECT_EQ(calls[6].returned, 1);
  EXPECT_TRUE(gdi::Faults().empty());
  // Stock objects do not count as live, and the one brush created has been deleted.
  EXPECT_TRUE(gdi::LiveObjects().empty());
}

TEST_F(GdiTest, SelectingReplacesTheObjectOfTheSameKindOnly) {
  HGDIOBJ pen = GetStockObject(BLACK_PEN);
  HGDIOBJ gray = GetStockObject(GRAY_BRUSH);
  EXPECT_EQ(SelectObject(dc, gray), GetStockObject(WHITE_BRUSH));
  // The black pen is already selected, so it replaces itself; the gray brush stays until the next
  // brush is selected.
  EXPECT_EQ(SelectObject(dc, pen), pen);
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), gray);
  const gdi::Selection now = gdi::CurrentSelection(dc);
  EXPECT_EQ(now.brush, GetStockObject(NULL_BRUSH));
  EXPECT_EQ(now.pen, pen);
}

TEST_F(GdiTest, ContextsKeepTheirOwnDrawing) {
  HDC other = gdi::CreateRecordingContext();
  SelectObject(other, GetStockObject(GRAY_BRUSH));
  Ellipse(dc, 0, 0, 4, 4);
  Ellipse(other, 10, 10, 14, 14);
  Ellipse(dc, 20, 0, 24, 4);
  ASSERT_EQ(gdi::DrawnShapes(dc).size(), 2u);
  ASSERT_EQ(gdi::DrawnShapes(other).size(), 1u);
  // The third ellipse drawn is the second of its context, so the one drawn elsewhere in between is
  // not counted.
  EXPECT_EQ(gdi::DrawnShapes(dc)[1].rect.left, 20);
  EXPECT_EQ(gdi::DrawnShapes(dc)[0].selection.fill, 0xffffffu);
  EXPECT_EQ(gdi::DrawnShapes(other)[0].selection.fill, 0x808080u);
}

// Each misuse fails through its return value, is noted as a fault and changes nothing.
struct Misuse {
  const char* name;
  std::function<int(HDC)> act;  // returns the result of the faulty call
  // The call noted with the fault. It must also be the last one recorded, so act may prepare with
  // other calls but has to end with this one.
  Call call;
  Fault fault;
};

HGDIOBJ Bogus() {
  // The address of a static is not null, stays the same and belongs to no object of the recorder,
  // so it serves as an unknown handle for an object or a context.
  static int notAnObject;
  return reinterpret_cast<HGDIOBJ>(&notAnObject);
}

int Deleted(HDC) {
  HBRUSH b = CreateSolidBrush(0x123456);
  DeleteObject(b);
  return DeleteObject(b);
}

int SelectedThenDeleted(HDC dc) {
  HBRUSH b = CreateSolidBrush(0x123456);
  SelectObject(dc, b);
  return DeleteObject(b);
}

int SelectedAfterDelete(HDC dc) {
  HBRUSH b = CreateSolidBrush(0x123456);
  DeleteObject(b);
  // A handle does not fit the int result, so 0 stands for a select that failed and 1 for one that
  // returned an object.
  return SelectObject(dc, b) != nullptr;
}

// Null is noted as an unknown handle, as object and as context. A handle already deleted has
// faults of its own: DoubleDelete when deleted again, UseAfterDelete when selected.
const Misuse kMisuses[] = {
    {"double delete", Deleted, Call::DeleteObject, Fault::DoubleDelete},
    {"stock delete", [](HDC) { return DeleteObject(GetStockObject(GRAY_BRUSH)); },
     Call::DeleteObject, Fault::StockDeleted},
    {"delete while selected", SelectedThenDeleted, Call::DeleteObject, Fault::SelectedDeleted},
    {"delete unknown", [](HDC) { return DeleteObject(Bogus()); }, Call::DeleteObject,
     Fault::UnknownHandle},
    {"delete null", [](HDC) { return DeleteObject(nullptr); }, Call::DeleteObject,
     Fault::UnknownHandle},
    {"select deleted", SelectedAfterDelete, Call::SelectObject, Fault::UseAfterDelete},
    {"select unknown", [](HDC dc) { return SelectObject(dc, Bogus()) != nullptr; },
     Call::SelectObject, Fault::UnknownHandle},
    {"select into bad context",
     [](HDC) {
       return SelectObject(reinterpret_cast<HDC>(Bogus()), GetStockObject(WHITE_BRUSH)) != nullptr;
     },
     Call::SelectObject, Fault::UnknownHandle},
    {"ellipse on null context", [](HDC) { return Ellipse(nullptr, 0, 0, 8, 10); }, Call::Ellipse,
     Fault::UnknownHandle},
    {"unknown stock id", [](HDC) { return GetStockObject(99) != nullptr; }, Call::GetStockObject,
     Fault::UnknownStockId},
};

TEST_F(GdiTest, MisuseFailsAndIsNoted) {
  for (const Misuse& m : kMisuses) {
    // Starting empty is what lets the check for exactly one fault hold row by row. The reset drops
    // the previous context, so a new one is needed.
    gdi::ResetRecording();
    dc = gdi::CreateRecordingContext();
    const gdi::Selection before = gdi::CurrentSelection(dc);
    EXPECT_EQ(m.act(dc), 0) << m.name;
    ASSERT_EQ(gdi::Faults().size(), 1u) << m.name;
    EXPECT_EQ(gdi::Faults()[0].fault, m.fault) << m.name;
    EXPECT_EQ(gdi::Faults()[0].call, m.call) << m.name;
    EXPECT_EQ(gdi::RecordedCalls().back().call, m.call) << m.name;
    // Compared for the SelectObject rows alone, as the row that deletes a selected brush changes
    // the selection on its way to the fault.
    if (m.call == Call::SelectObject) {
      EXPECT_EQ(gdi::CurrentSelection(dc).brush, before.brush) << m.name;
      EXPECT_EQ(gdi::CurrentSelection(dc).pen, before.pen) << m.name;
    }
  }
}

TEST_F(GdiTest, ObjectsLiveUntilDeletedAndAnUndeletedOneShowsAsLeaked) {
  HBRUSH kept = CreateSolidBrush(0x010203);
  HBRUSH released = CreateSolidBrush(0x040506);
  EXPECT_EQ(DeleteObject(released), 1);
  ASSERT_EQ(gdi::LiveObjects().size(), 1u);
  EXPECT_EQ(gdi::LiveObjects()[0], kept);
  // Deleted objects stay in this list, in order of creation, while LiveObjects drops them.
  const std::vector<gdi::ObjectRecord> created = gdi::CreatedObjects();
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[0].handle, kept);
  EXPECT_EQ(created[0].color, 0x010203u);
  EXPECT_FALSE(created[0].deleted);
  EXPECT_TRUE(created[1].deleted);
}

TEST_F(GdiTest, AnObjectDeletedOnceDeselectedIsReleased) {
  HBRUSH b = CreateSolidBrush(0x123456);
  SelectObject(dc, b);
  // The refused delete leaves the brush alive, so the later one succeeds and is no double delete.
  EXPECT_EQ(DeleteObject(b), 0);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  EXPECT_EQ(DeleteObject(b), 1);
  EXPECT_TRUE(gdi::LiveObjects().empty());
}

TEST_F(GdiTest, ResetForgetsCallsFaultsObjectsAndContexts) {
  CreateSolidBrush(0);
  DeleteObject(nullptr);
  gdi::ResetRecording();
  EXPECT_TRUE(gdi::RecordedCalls().empty());
  EXPECT_TRUE(gdi::Faults().empty());
  EXPECT_TRUE(gdi::CreatedObjects().empty());
  EXPECT_FALSE(gdi::IsRecordingContext(dc));
  // Comes after the checks for emptiness, since a failing call is recorded too.
  EXPECT_EQ(Ellipse(dc, 0, 0, 1, 1), 0);
}

class GdiPictureTest : public GdiTest {
 protected:
  void SetUp() override {
    GdiTest::SetUp();
    // The test's name in the path keeps picture tests that run side by side apart, and clearing
    // the folder first drops what an interrupted run left.
    dir = std::filesystem::path(::testing::TempDir()) /
          ("gdi_picture_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    GdiTest::TearDown();
  }
  // A gray dot, a red one and a hollow one, in a 60 x 30 frame.
  void DrawThreeDots() {
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Ellipse(dc, 6, 10, 14, 20);
    HBRUSH red = CreateSolidBrush(0x0000ff);
    SelectObject(dc, red);
    Ellipse(dc, 26, 10, 34, 20);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 46, 10, 54, 20);
    // Succeeds because the hollow brush has replaced it. Pictures made later still show the second
    // dot red, from the colours kept with the ellipse.
    DeleteObject(red);
  }
  std::filesystem::path dir;
  // Area, scale and background. Green reads the same in both colour orders and differs from the
  // dots' fills.
  gdi::PictureFrame frame{{0, 0, 60, 30}, 1, 0x00ff00};
};

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(GdiPictureTest, SvgHoldsEachEllipseWithItsColours) {
  DrawThreeDots();
  frame.scale = 3;
  const auto path = dir / "dots.svg";
  ASSERT_TRUE(gdi::WriteSvg(dc, frame, path.string()));
  const std::string svg = ReadText(path);
  // The scale changes the outer size alone, 60 * 3 by 30 * 3; the view box and the ellipses stay
  // in drawing units.
  EXPECT_NE(svg.find("width=\"180\" height=\"90\" viewBox=\"0 0 60 30\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#00ff00\""), std::string::npos) << "background";
  // The right and bottom edges lie outside the shape, as in GDI. From 6 to 14 the centre is 10 and
  // the radius (8 - 1) / 2 = 3.5, to the middle of the outline; from 10 to 20 they are 15 and 4.5.
  const char* dots[] = {
      R"(<ellipse cx="10" cy="15" rx="3.5" ry="4.5" fill="#808080" stroke="#000000")",
      R"(<ellipse cx="30" cy="15" rx="3.5" ry="4.5" fill="#ff0000" stroke="#000000")",
      R"(<ellipse cx="50" cy="15" rx="3.5" ry="4.5" fill="none" stroke="#000000")"};
  size_t at = 0;
  for (const char* dot : dots) {
    const size_t found = svg.find(dot, at);
    ASSERT_NE(found, std::string::npos) << dot;
    at = found;  // in drawing order
  }
}

uint32_t PixelAt(cairo_surface_t* image, int x, int y) {
  // The stride is in bytes and may exceed the row's pixels. A pixel is a native 32-bit word whose
  // top byte, alpha or unused, is masked off.
  const unsigned char* row =
      cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;  // 0xrrggbb
}

TEST_F(GdiPictureTest, PngShowsTheFillAtEachCentreAndTheBackgroundAround) {
  DrawThreeDots();
  // Drawing pixel (x, y) lands on picture pixels from ((x - 4) * 2, (y - 5) * 2).
  frame.area = {4, 5, 60, 30};
  frame.scale = 2;
  const auto path = dir / "dots.png";
  ASSERT_TRUE(gdi::WritePng(dc, frame, path.string()));
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.string().c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  // (60 - 4) * 2 wide and (30 - 5) * 2 high.
  EXPECT_EQ(cairo_image_surface_get_width(image), 112);
  EXPECT_EQ(cairo_image_surface_get_height(image), 50);
  struct Probe {
    int x, y;
    uint32_t rgb;
  };
  // The centres at x 10, 30 and 50 on row 15 land at 12, 52 and 92 on row 20. The hollow dot shows
  // the background, as do (32, 20), between two dots, and (12, 4), above the first.
  const Probe probes[] = {{12, 20, 0x808080},
                          {52, 20, 0xff0000},
                          {92, 20, 0x00ff00},
                          {32, 20, 0x00ff00},
                          {12, 4, 0x00ff00}};
  for (const Probe& p : probes) EXPECT_EQ(PixelAt(image, p.x, p.y), p.rgb) << p.x << "," << p.y;
  // The outline of the hollow dot is dark where it crosses its middle row.
  EXPECT_LT(PixelAt(image, 84, 20) & 0xff00, 0x8000u);
  cairo_surface_destroy(image);
}

TEST_F(GdiPictureTest, BadContextFrameOrPathWritesNothing) {
  // With shapes to draw, a refusal comes from the case and not from an empty drawing.
  DrawThreeDots();
  struct Case {
    const char* name;
    HDC dc;
    gdi::PictureFrame frame;
    std::filesystem::path path;
  };
  // An area is left, top, right, bottom: the second case has left equal to right, the third a top
  // below its bottom. The size limit must hold for the SVG as well.
  const Case cases[] = {
      {"null context", nullptr, frame, dir / "a"},
      {"empty area", dc, {{10, 0, 10, 30}, 1, 0}, dir / "b"},
      {"reversed area", dc, {{0, 30, 60, 0}, 1, 0}, dir / "c"},
      {"zero scale", dc, {{0, 0, 60, 30}, 0, 0}, dir / "d"},
      {"too large", dc, {{0, 0, 40000, 30}, 1, 0}, dir / "e"},
      {"missing folder", dc, frame, dir / "none" / "f"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(gdi::WritePng(c.dc, c.frame, c.path.string() + ".png")) << c.name;
    EXPECT_FALSE(gdi::WriteSvg(c.dc, c.frame, c.path.string() + ".svg")) << c.name;
  }
  // Also catches a partial or temporary file, and a folder made for the missing path.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
