// SPDX-License-Identifier: GPL-3.0-or-later
// Caret placement and movement, scrolling, hit testing, mouse selection, focus.
#include <algorithm>

#include "HexEditorFixture.h"

using namespace tavro::hexedit;

namespace tavro::test {
namespace {

using platform::ScrollBar;

// ---- PlaceCaret -------------------------------------------------------------------

struct PlaceCase {
  CaretArea area;
  int d;  // offset - top
  // Expected caret pixel. A row above the view is reported as -kCh, one cell height over the top
  // edge, while x still follows the byte's column.
  int x, y;
  bool visible;
};

// GoogleTest builds a new fixture for each case, so no scroll position or caret carries over from
// one row of the table to the next.
class HexEditorPlace : public HexEditorTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(HexEditorPlace, OffsetsAboveTheTopRowKeepTheCaretHidden) {
  const PlaceCase& c = GetParam();
  Load(512);
  // Scrolling has to come before SetCaret, because a thumb move shifts the caret by the same
  // number of bytes. Thumb position 4 means 4 rows of 8 bytes, hence top 32.
  ed.OnVScroll(platform::scroll::ThumbTrack, 4);  // top 32
  ASSERT_EQ(ed.GetTopOffset(), 32);
  ed.SetCaret(32 + c.d, c.area);
  // GetCaretPos is checked for hidden carets too: the editor keeps computing the position when the
  // byte is out of view. The window's own caret is compared below only when it is visible.
  EXPECT_EQ(ed.GetCaretPos(), (Point{c.x, c.y}));
  EXPECT_EQ(wnd.Caret().Visible(), c.visible);
  if (c.visible) {
    EXPECT_EQ((Point{wnd.Caret().x, wnd.Caret().y}), (Point{c.x, c.y}));
  }
  // The address caret spans the four address digits; in the other areas it covers a single
  // character cell.
  EXPECT_EQ(wnd.Caret().width, c.area == hexedit::AREA_ADDRESS ? 4 * kCw : kCw);
  EXPECT_EQ(wnd.Caret().height, kCh);
}

// A hex byte takes three cells, so offset -2 from the top is column 6 and its high digit sits at 6
// * 3 = 18 cells, the low one at 19. Offset -1 must give row -1, where a plain truncating division
// of -1 by 8 would give row 0. At the lower edge, 191 is row 23, column 7 and still visible, while
// 192 is row 24, the first one below the view.
INSTANTIATE_TEST_SUITE_P(
    Rows, HexEditorPlace,
    ::testing::Values(
        PlaceCase{hexedit::AREA_ADDRESS, -8, 0, -kCh, false}, PlaceCase{hexedit::AREA_ADDRESS, -2, 0, -kCh, false},
        PlaceCase{hexedit::AREA_ADDRESS, -1, 0, -kCh, false}, PlaceCase{hexedit::AREA_ADDRESS, 0, 0, 0, true},
        PlaceCase{hexedit::AREA_CHARS, -8, kCharsX, -kCh, false},
        PlaceCase{hexedit::AREA_CHARS, -2, kCharsX + 6 * kCw, -kCh, false},
        PlaceCase{hexedit::AREA_CHARS, -1, kCharsX + 7 * kCw, -kCh, false},
        PlaceCase{hexedit::AREA_CHARS, 0, kCharsX, 0, true},
        PlaceCase{hexedit::AREA_HEX_HIGH, -8, kHexX, -kCh, false},
        PlaceCase{hexedit::AREA_HEX_HIGH, -2, kHexX + 18 * kCw, -kCh, false},
        PlaceCase{hexedit::AREA_HEX_HIGH, -1, kHexX + 21 * kCw, -kCh, false},
        PlaceCase{hexedit::AREA_HEX_HIGH, 0, kHexX, 0, true},
        PlaceCase{hexedit::AREA_HEX_LOW, -8, kHexX + kCw, -kCh, false},
        PlaceCase{hexedit::AREA_HEX_LOW, -2, kHexX + 19 * kCw, -kCh, false},
        PlaceCase{hexedit::AREA_HEX_LOW, -1, kHexX + 22 * kCw, -kCh, false},
        PlaceCase{hexedit::AREA_HEX_LOW, 0, kHexX + kCw, 0, true},
        PlaceCase{hexedit::AREA_HEX_LOW, 13, kHexX + 16 * kCw, kCh, true},
        PlaceCase{hexedit::AREA_CHARS, 191, kCharsX + 7 * kCw, 23 * kCh, true},
        PlaceCase{hexedit::AREA_CHARS, 192, kCharsX, 24 * kCh, false}));

// ---- MoveCaret -----------------------------------------------------------------------

struct MoveCase {
  CaretArea area;
  int offset;
  // Steps, not pixels: dx counts digits in the hex column and characters in the character column,
  // dy counts rows of 8 bytes.
  int dx, dy;
  CaretArea toArea;
  int toOffset;
};

class HexEditorMove : public HexEditorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(HexEditorMove, StaysInsideTheImage) {
  const MoveCase& c = GetParam();
  // Twenty bytes give two full rows and a last row holding bytes 16 to 19, so a downward move can
  // run out of data in some columns and not in others.
  Load(20);
  ed.SetCaret(c.offset, c.area);
  ed.MoveCaret(c.dx, c.dy);
  EXPECT_EQ(ed.GetCaretArea(), c.toArea);
  EXPECT_EQ(ed.GetCaretOffset(), c.toOffset);
}

// Left and right in hex flip the digit first and change the byte when they cross it; at either end
// of the image the byte is clamped but the digit has flipped already. Up from byte 3 computes 3 -
// 8 = -5 and lands on 0, losing the column. Down is refused when the target does not exist: 13 + 8
// = 21 is past byte 19, whereas 11 + 8 = 19 is accepted. In the address column a move leaves the
// caret where it is.
INSTANTIATE_TEST_SUITE_P(
    Edges, HexEditorMove,
    ::testing::Values(
        MoveCase{hexedit::AREA_HEX_HIGH, 0, -1, 0, hexedit::AREA_HEX_LOW, 0},    // left of byte 0
        MoveCase{hexedit::AREA_HEX_LOW, 19, 1, 0, hexedit::AREA_HEX_HIGH, 19},   // right of the last byte
        MoveCase{hexedit::AREA_HEX_HIGH, 5, 1, 0, hexedit::AREA_HEX_LOW, 5},
        MoveCase{hexedit::AREA_HEX_LOW, 5, 1, 0, hexedit::AREA_HEX_HIGH, 6},
        MoveCase{hexedit::AREA_HEX_LOW, 5, -1, 0, hexedit::AREA_HEX_HIGH, 5},
        MoveCase{hexedit::AREA_HEX_HIGH, 5, -1, 0, hexedit::AREA_HEX_LOW, 4},
        MoveCase{hexedit::AREA_CHARS, 0, -1, 0, hexedit::AREA_CHARS, 0},
        MoveCase{hexedit::AREA_CHARS, 19, 1, 0, hexedit::AREA_CHARS, 19},
        MoveCase{hexedit::AREA_CHARS, 3, 0, -1, hexedit::AREA_CHARS, 0},         // up in the first row
        MoveCase{hexedit::AREA_CHARS, 13, 0, 1, hexedit::AREA_CHARS, 13},        // no byte a row further on
        MoveCase{hexedit::AREA_CHARS, 11, 0, 1, hexedit::AREA_CHARS, 19},
        MoveCase{hexedit::AREA_HEX_HIGH, 3, 0, -1, hexedit::AREA_HEX_HIGH, 0},
        MoveCase{hexedit::AREA_HEX_LOW, 15, 0, 1, hexedit::AREA_HEX_LOW, 15},
        MoveCase{hexedit::AREA_HEX_LOW, 9, 0, -1, hexedit::AREA_HEX_LOW, 1},
        MoveCase{hexedit::AREA_ADDRESS, 8, 1, 0, hexedit::AREA_ADDRESS, 8},
        MoveCase{hexedit::AREA_ADDRESS, 8, 0, 1, hexedit::AREA_ADDRESS, 8}));

TEST_F(HexEditorTest, MoveCaretInTheAddressColumnDoesNotPlaceTheCaret) {
  Load(64);
  ed.SetCaret(8, hexedit::AREA_ADDRESS);
  // The count is taken after SetCaret, so that a caret created there is not charged to the move.
  const int creates = wnd.CaretCreateCount();
  ed.MoveCaret(0, 1);
  EXPECT_EQ(wnd.CaretCreateCount(), creates);
  EXPECT_EQ(ed.GetCaretPos(), (Point{0, kCh}));
}

TEST_F(HexEditorTest, MoveCaretScrollsOneRowAtMostAndLeavesTheOffsetAlone) {
  Load(512);
  // Byte 191 is the last one on a 24-row page that starts at 0. Moving on to 192 raises the top to
  // 8, which puts it at (192 - 8) / 8 = row 23, the bottom row again.
  ed.SetCaret(191, hexedit::AREA_CHARS);
  ed.MoveCaret(1, 0);  // 192: one row below the view
  EXPECT_EQ(ed.GetTopOffset(), 8);
  EXPECT_EQ(ed.GetCaretOffset(), 192);
  EXPECT_TRUE(wnd.Caret().Visible());
  EXPECT_EQ(wnd.Caret().y, 23 * kCh);

  // The top goes from 8 to 320, a shift of 312 bytes, and 192 + 312 = 504.
  ed.OnVScroll(platform::scroll::ThumbTrack, 40);  // top 320, caret carried to 504
  ASSERT_EQ(ed.GetCaretOffset(), 504);
  // SetCaret does not scroll: byte 100 is in row 12 while the view begins at row 40, so the caret
  // is simply hidden.
  ed.SetCaret(100, hexedit::AREA_CHARS);
  EXPECT_FALSE(wnd.Caret().Visible());
  // Even a move by nothing runs the step that brings the caret toward the view. It corrects by a
  // single row, from 320 to 312, so a caret this far away stays out of sight.
  ed.MoveCaret(0, 0);  // far above: one row up only
  EXPECT_EQ(ed.GetTopOffset(), 312);
  EXPECT_EQ(ed.GetCaretOffset(), 100);
  EXPECT_FALSE(wnd.Caret().Visible());
}

// ---- scrolling --------------------------------------------------------------------------

struct ScrollCase {
  int length;
  int top;  // start (through thumb tracking / PageDown)
  int code;
  // Read for the thumb codes; the line and page cases pass 0.
  int pos;
  int toTop;
};

class HexEditorScroll : public HexEditorTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(HexEditorScroll, TopOffsetStaysInItsRange) {
  const ScrollCase& c = GetParam();
  Load(c.length);
  // The thumb can reach only tops that are multiples of 8. Any other start comes from PageDown,
  // which stops at length minus one page: with 196 bytes that is 196 - 192 = 4.
  if (c.top % 8 == 0) {
    ed.OnVScroll(platform::scroll::ThumbTrack, c.top / 8);
  } else {
    ed.OnVScroll(platform::scroll::PageDown, 0);  // stops at the last top offset
    while (ed.GetTopOffset() != c.top && ed.GetTopOffset() < c.length)
      ed.OnVScroll(platform::scroll::PageDown, 0);
  }
  // Guards the setup: without the intended start, the result of the scroll under test would say
  // nothing.
  ASSERT_EQ(ed.GetTopOffset(), c.top);
  ed.OnVScroll(c.code, c.pos);
  EXPECT_EQ(ed.GetTopOffset(), c.toTop);
  // The bar takes top / 8, which the platform keeps within its range.
  const int rows = ed.GetRowsPerPage();
  // Highest position a bar with this page size can show. For 512 bytes and 24 rows it is 64 - 24 =
  // 40, so a top of 504, row 63, is reported as 40. For 196 bytes it is 0, although the view may
  // start at byte 4.
  const int maxPos = std::max(c.length / 8 - 1 - rows + 1, 0);
  EXPECT_EQ(wnd.Scroll(ScrollBar::Vertical).info.pos, std::min(c.toTop / 8, maxPos));
}

// The codes have different upper limits. Line and page steps stop with the last page: 256 + 192 =
// 448 is cut to 512 - 192 = 320. LineDown tests the limit before it steps, so from 304 it goes a
// whole row to 312, beyond 308. The thumb may go on to the start of the last row, 504.
// ThumbPosition and EndScroll do not move the view, as tracking has already done so. The 16-byte
// cases show that an image shorter than a page keeps its top at 0.
INSTANTIATE_TEST_SUITE_P(
    Clamps, HexEditorScroll,
    ::testing::Values(
        ScrollCase{512, 0, platform::scroll::LineUp, 0, 0},
        ScrollCase{512, 80, platform::scroll::LineUp, 0, 72},
        ScrollCase{196, 4, platform::scroll::LineUp, 0, 0},      // below 8: stops at 0
        ScrollCase{512, 312, platform::scroll::LineDown, 0, 320},
        ScrollCase{512, 320, platform::scroll::LineDown, 0, 320},
        ScrollCase{500, 304, platform::scroll::LineDown, 0, 312},  // taken while below 308
        ScrollCase{512, 96, platform::scroll::PageUp, 0, 0},
        ScrollCase{512, 256, platform::scroll::PageUp, 0, 64},
        ScrollCase{512, 256, platform::scroll::PageDown, 0, 320},
        ScrollCase{512, 320, platform::scroll::PageDown, 0, 320},
        ScrollCase{500, 0, platform::scroll::PageDown, 0, 192},
        ScrollCase{500, 192, platform::scroll::PageDown, 0, 308},  // not a multiple of 8
        ScrollCase{512, 0, platform::scroll::ThumbTrack, 10, 80},
        ScrollCase{512, 80, platform::scroll::ThumbTrack, -5, 0},
        ScrollCase{512, 80, platform::scroll::ThumbTrack, 1000, 504},
        ScrollCase{512, 80, platform::scroll::ThumbPosition, 3, 80},
        ScrollCase{512, 80, platform::scroll::EndScroll, 3, 80},
        ScrollCase{16, 0, platform::scroll::LineDown, 0, 0},
        ScrollCase{16, 0, platform::scroll::PageDown, 0, 0}));

TEST_F(HexEditorTest, ScrollBarAndWheelCarryTheCaretAlong) {
  Load(512);
  // Byte 20 is row 2, column 4; its low digit is at 4 * 3 + 1 = 13 cells. Scrolling adds the same
  // 8 bytes to top and caret, which is why this pixel stays put below.
  ed.SetCaret(20, hexedit::AREA_HEX_LOW);
  ed.OnVScroll(platform::scroll::LineDown, 0);
  EXPECT_EQ(ed.GetCaretOffset(), 28);
  EXPECT_EQ(ed.GetCaretPos(), (Point{kHexX + 13 * kCw, 2 * kCh}));  // the same screen place
  ed.OnMouseWheel(0, -120, {});
  EXPECT_EQ(ed.GetTopOffset(), 16);
  EXPECT_EQ(ed.GetCaretOffset(), 36);
  ed.OnMouseWheel(0, 32000, {});  // one row, whatever the delta
  EXPECT_EQ(ed.GetTopOffset(), 8);
  EXPECT_EQ(ed.GetCaretOffset(), 28);
  EXPECT_TRUE(ed.OnMouseWheel(0, 120, {}));
  // A wheel turn that cannot scroll is still reported as handled, and it must not shift the caret:
  // 20 remains 20.
  EXPECT_TRUE(ed.OnMouseWheel(0, 120, {}));  // at the top already
  EXPECT_EQ(ed.GetTopOffset(), 0);
  EXPECT_EQ(ed.GetCaretOffset(), 20);
  EXPECT_EQ(wnd.Scroll(ScrollBar::Vertical).info.pos, 0);

  // From top 0 to 320 the caret goes from 20 to 340. The three wheel turns at the last page change
  // neither value; a caret shifted without a real scroll would drift to 364.
  ed.OnVScroll(platform::scroll::ThumbTrack, 40);
  for (int i = 0; i < 3; ++i) ed.OnMouseWheel(0, -120, {});
  EXPECT_EQ(ed.GetTopOffset(), 320);
  EXPECT_EQ(ed.GetCaretOffset(), 340);
}

TEST_F(HexEditorTest, ThumbToTheTopNeverTakesTheCaretBelowZero) {
  Load(512);
  ed.SetCaret(10, hexedit::AREA_CHARS);
  Key(platform::key::PageDown);  // top 192, back one row toward the caret: 184
  ASSERT_EQ(ed.GetTopOffset(), 184);
  ASSERT_EQ(ed.GetCaretOffset(), 10);
  // The view moves back by 184 bytes, which would put the caret at 10 - 184 = -174, so it is
  // clamped to byte 0.
  ed.OnVScroll(platform::scroll::ThumbTrack, 0);
  EXPECT_EQ(ed.GetTopOffset(), 0);
  EXPECT_EQ(ed.GetCaretOffset(), 0);
  // Position 500 is cut to the last row, top 504, and the caret moves from 0 by the same distance.
  ed.OnVScroll(platform::scroll::ThumbTrack, 500);
  EXPECT_EQ(ed.GetCaretOffset(), 504);
}

// ---- hit testing -------------------------------------------------------------------------

struct HitCase {
  int cell;
  int row;
  bool hit;
  // The expected area and offset are read for hits; in cases that miss they are placeholders.
  CaretArea area;
  int offset;
};

class HexEditorHit : public HexEditorTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HexEditorHit, CellsMapToBytesAndDigits) {
  const HitCase& c = GetParam();
  Load(12);  // two rows: 8 bytes and 4
  // A known starting caret, so that a miss can be told from a hit: HitTest itself moves the
  // caret's area and offset when it succeeds.
  ed.SetCaret(1, hexedit::AREA_CHARS);
  int row = -1;
  EXPECT_EQ(ed.HitTest(Cell(c.cell, c.row), &row), c.hit);
  if (c.hit) {
    EXPECT_EQ(ed.GetCaretArea(), c.area);
    EXPECT_EQ(ed.GetCaretOffset(), c.offset);
    EXPECT_EQ(row, c.row);
  } else {
    EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_CHARS);
    EXPECT_EQ(ed.GetCaretOffset(), 1);
  }
}

// Hex byte n has its high digit at cell 5 + 3n, its low digit at 6 + 3n and a blank that counts as
// the low digit. Cell 14 is therefore byte 3, high. Cell 28 is the exception: it follows byte 7
// but belongs to the character column. In row 1, cell 17 means byte 8 + 4 = 12 and cell 33 the
// same byte as a character; with 12 bytes loaded both miss.
INSTANTIATE_TEST_SUITE_P(
    Cells, HexEditorHit,
    ::testing::Values(
        HitCase{0, 0, true, hexedit::AREA_ADDRESS, 0}, HitCase{3, 1, true, hexedit::AREA_ADDRESS, 8},
        HitCase{4, 0, true, hexedit::AREA_HEX_HIGH, 0},   // the blank after the address
        HitCase{5, 0, true, hexedit::AREA_HEX_HIGH, 0}, HitCase{6, 0, true, hexedit::AREA_HEX_LOW, 0},
        HitCase{7, 0, true, hexedit::AREA_HEX_LOW, 0},    // the blank after a byte
        HitCase{14, 0, true, hexedit::AREA_HEX_HIGH, 3}, HitCase{15, 0, true, hexedit::AREA_HEX_LOW, 3},
        HitCase{16, 0, true, hexedit::AREA_HEX_LOW, 3}, HitCase{26, 0, true, hexedit::AREA_HEX_HIGH, 7},
        HitCase{27, 0, true, hexedit::AREA_HEX_LOW, 7},
        HitCase{28, 0, true, hexedit::AREA_CHARS, 0},     // the blank after the last hex byte
        HitCase{29, 0, true, hexedit::AREA_CHARS, 0}, HitCase{36, 0, true, hexedit::AREA_CHARS, 7},
        HitCase{37, 0, false, hexedit::AREA_CHARS, 0}, HitCase{15, 1, true, hexedit::AREA_HEX_LOW, 11},
        HitCase{17, 1, false, hexedit::AREA_CHARS, 0},    // past the partial row's last byte
        HitCase{33, 1, false, hexedit::AREA_CHARS, 0}, HitCase{32, 1, true, hexedit::AREA_CHARS, 11},
        HitCase{5, 2, false, hexedit::AREA_CHARS, 0},     // below the last data row
        HitCase{5, 7, false, hexedit::AREA_CHARS, 0}));

TEST_F(HexEditorTest, ClickLandsWhereTheCaretWouldBeDrawn) {
  Load(64);
  ed.OnVScroll(platform::scroll::ThumbTrack, 2);
  // With top 16, these cells are byte 43 low digit, byte 19 high digit, the character of byte 57
  // and the address of the row at 48, so each kind of column is clicked in a scrolled view.
  for (auto [cell, row] : {std::pair{15, 3}, {14, 0}, {30, 5}, {2, 4}}) {
    Click(Cell(cell, row));
    const int offset = ed.GetCaretOffset();
    const CaretArea area = ed.GetCaretArea();
    const Point clicked = ed.GetCaretPos();
    EXPECT_EQ((Point{wnd.Caret().x, wnd.Caret().y}), clicked);
    EXPECT_TRUE(wnd.Caret().Visible());
    // Setting the same offset and area again must give the same pixel, which ties the click path
    // to the path used by SetCaret.
    ed.SetCaret(offset, area);
    EXPECT_EQ(ed.GetCaretPos(), clicked) << cell << "," << row;
  }
  Click(Cell(2, 4));
  EXPECT_EQ(wnd.Caret().width, 4 * kCw);
  EXPECT_EQ(ed.GetCaretOffset(), 16 + 32);
}

// The caret's pixel and the hit test are one geometry read both ways: the
// caret's top-left pixel hits its own byte and digit (the address caret its
// row's first byte), on every row of a scrolled view and its short last row.
TEST_F(HexEditorTest, EveryCaretPixelHitsItsOwnCell) {
  // The last row holds bytes 56 to 59. The loop starts at 16, the first byte in view after
  // scrolling two rows.
  Load(60);
  ed.OnVScroll(platform::scroll::ThumbTrack, 2);
  for (int offset = 16; offset < 60; ++offset) {
    for (CaretArea area : {AREA_ADDRESS, AREA_CHARS, AREA_HEX_HIGH, AREA_HEX_LOW}) {
      ed.SetCaret(offset, area);
      const Point at = ed.GetCaretPos();
      // Moves the caret elsewhere first; otherwise a HitTest that changed nothing would still pass
      // the checks below.
      ed.SetCaret(0, AREA_CHARS);
      int row = -1;
      ASSERT_TRUE(ed.HitTest(at, &row)) << offset << " " << area;
      EXPECT_EQ(ed.GetCaretArea(), area) << offset;
      // An address stands for its whole row: offset 45 comes back as 45 - 5 = 40.
      EXPECT_EQ(ed.GetCaretOffset(), area == AREA_ADDRESS ? offset - offset % 8 : offset) << area;
      EXPECT_EQ(row, (offset - 16) / 8);
    }
  }
}

TEST_F(HexEditorTest, ClickThatMissesChangesNothing) {
  Load(12);
  ed.SetCaret(5, hexedit::AREA_HEX_LOW);
  const Point pos = ed.GetCaretPos();
  // Cell 20 in row 1 would be byte 8 + 5 = 13, past the 12 loaded; the second click is below the
  // last data row.
  Click(Cell(20, 1));
  Click(Cell(6, 3));
  EXPECT_EQ(ed.GetCaretOffset(), 5);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_LOW);
  EXPECT_EQ(ed.GetCaretPos(), pos);
}

// ---- mouse selection -------------------------------------------------------------------------

TEST_F(HexEditorTest, PressWithoutMovementClearsTheSelectionAndShowsTheCaret) {
  Load(64);
  ed.SetSelection(3, 9);
  const int paints = wnd.RepaintCount();
  // No drag answer is queued, so the press counts as a plain click, and the old selection 3 to 9
  // has to go.
  Click(Cell(8, 1));
  EXPECT_EQ(ed.GetSelStart(), -1);
  EXPECT_EQ(ed.GetSelEnd(), -1);
  EXPECT_GT(wnd.RepaintCount(), paints);
  EXPECT_TRUE(wnd.Caret().Visible());
  EXPECT_TRUE(wnd.HasFocus());
  // Drag detection is asked exactly once per plain press, at the pressed point.
  ASSERT_EQ(wnd.DragDetectPoints().size(), 1u);
  EXPECT_EQ(wnd.DragDetectPoints()[0], Cell(8, 1));
}

TEST_F(HexEditorTest, DragSelectsFromThePressedByteAndFollowsThePointer) {
  // A non-zero origin makes client and screen coordinates differ, so the check on the drag
  // detection point can tell which of them was passed.
  wnd.SetScreenOrigin({100, 200});
  Load(64);
  // The answer must be queued before the press, because OnLButtonDown asks for it while it runs.
  wnd.QueueDragDetect(true);
  ed.OnLButtonDown(platform::mouse::LeftButton, Cell(11, 1));  // byte 10, high digit
  EXPECT_EQ(wnd.DragDetectPoints().back(), (Point{Cell(11, 1).x + 100, Cell(11, 1).y + 200}));
  EXPECT_EQ(ed.GetSelStart(), 10);
  EXPECT_EQ(ed.GetSelEnd(), 10);
  EXPECT_TRUE(wnd.HasCapture());
  EXPECT_FALSE(wnd.Caret().Visible());

  ed.OnMouseMove(platform::mouse::LeftButton, Cell(18, 2));  // byte 20, low digit
  EXPECT_EQ(ed.GetSelEnd(), 21);                      // one past the byte in hex
  EXPECT_FALSE(wnd.Caret().exists);
  // Cell 31 is character 2 of the row at 16. Among characters the end is the byte under the
  // pointer itself, without the extra one added in hex. The drag may change columns midway, and
  // the caret's area follows.
  ed.OnMouseMove(platform::mouse::LeftButton, Cell(31, 2));  // into the characters: byte 18
  EXPECT_EQ(ed.GetSelEnd(), 18);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_CHARS);
  ed.OnMouseMove(0, Cell(5, 0));  // button not held: nothing
  EXPECT_EQ(ed.GetSelEnd(), 18);
  // Releasing the button ends the capture but keeps the selection.
  ed.OnLButtonUp(0, Cell(31, 2));
  EXPECT_FALSE(wnd.HasCapture());
  EXPECT_EQ(ed.GetSelStart(), 10);
}

TEST_F(HexEditorTest, HoldingTheButtonPastTheEdgesScrollsOneRowPerMove) {
  Load(512);
  wnd.QueueDragDetect(true);
  ed.OnLButtonDown(platform::mouse::LeftButton, Cell(5, 20));  // byte 160
  // A pointer below the view scrolls one row and is then treated as being on the bottom row, 23
  // rows under the new top: byte 8 + 184 = 192, and one more for the hex end.
  ed.OnMouseMove(platform::mouse::LeftButton, {Cell(5, 0).x, kRows * kCh + 30});
  EXPECT_EQ(ed.GetTopOffset(), 8);
  EXPECT_EQ(ed.GetSelEnd(), 8 + 23 * 8 + 1);  // the last visible row
  // Each move message scrolls again, even when the pointer has shifted by one pixel.
  ed.OnMouseMove(platform::mouse::LeftButton, {Cell(5, 0).x, kRows * kCh + 31});
  EXPECT_EQ(ed.GetTopOffset(), 16);
  EXPECT_EQ(ed.GetSelEnd(), 16 + 23 * 8 + 1);
  // Above the view it works the other way round. The end now lies before the start at 160, so the
  // selection is reversed, and the start stays fixed throughout.
  ed.OnMouseMove(platform::mouse::LeftButton, {Cell(7, 0).x, -4});
  EXPECT_EQ(ed.GetTopOffset(), 8);
  EXPECT_EQ(ed.GetSelEnd(), 9);  // low digit of byte 8, top row
  EXPECT_EQ(ed.GetSelStart(), 160);
}

TEST_F(HexEditorTest, ShiftClickExtendsFromTheCaret) {
  Load(64);
  ed.SetCaret(4, hexedit::AREA_HEX_HIGH);
  // The caret at 4 becomes the anchor, and the click then moves the caret to 18. The end is 19
  // because a hex end lies one past the clicked byte.
  Click(Cell(11, 2), true);  // byte 18 high digit
  EXPECT_EQ(ed.GetSelStart(), 4);
  EXPECT_EQ(ed.GetSelEnd(), 19);
  Click(Cell(30, 0), true);  // character of byte 1: anchor is now the caret (18)
  EXPECT_EQ(ed.GetSelStart(), 18);
  EXPECT_EQ(ed.GetSelEnd(), 1);
  // A shift click extends at once and does not ask whether a drag is starting.
  EXPECT_TRUE(wnd.DragDetectPoints().empty());
}

TEST_F(HexEditorTest, ShiftClickThatMissesLeavesTheEndAndCopyDoesNothing) {
  Load(12);
  ed.SetCaret(3, hexedit::AREA_HEX_HIGH);
  desk->Clip().SetText("keep");
  // The anchor is set before the click is tested against the data, so a miss leaves a start
  // without an end. Copy needs both, and the text put on the clipboard above survives.
  Click(Cell(5, 5), true);
  EXPECT_EQ(ed.GetSelStart(), 3);
  EXPECT_EQ(ed.GetSelEnd(), -1);
  ed.OnEditCopy();
  ASSERT_EQ(desk->Clip().Items().size(), 1u);
  EXPECT_EQ(desk->Clip().Items()[0].format, platform::kFormatText);
}

TEST_F(HexEditorTest, DoubleClickIsIgnored) {
  Load(64);
  Click(Cell(8, 1));
  // This cell would be byte 24 + 5 = 29; the caret stays on byte 9 from the single click.
  ed.OnLButtonDblClk(platform::mouse::LeftButton, Cell(20, 3));
  EXPECT_EQ(ed.GetCaretOffset(), 9);
}

TEST_F(HexEditorTest, FocusShowsAndDestroysTheCaret) {
  Load(64);
  ed.SetCaret(9, hexedit::AREA_CHARS);
  wnd.GiveFocus();
  // Losing the focus destroys the caret instead of hiding it, so regaining it must create the
  // caret anew with the right size and place, here row 1, column 1.
  wnd.TakeFocus();
  EXPECT_FALSE(wnd.Caret().exists);
  wnd.GiveFocus();
  EXPECT_TRUE(wnd.Caret().Visible());
  EXPECT_EQ((Point{wnd.Caret().x, wnd.Caret().y}), (Point{kCharsX + kCw, kCh}));
  EXPECT_EQ(wnd.Caret().width, kCw);
  wnd.TakeFocus();
  // Selecting while the window has no focus checks that gaining it looks at the selection before
  // creating a caret.
  ed.OnEditSelectAll();
  wnd.GiveFocus();  // with a selection: no caret
  EXPECT_FALSE(wnd.Caret().exists);
  EXPECT_TRUE(ed.OnSetCursor());
  EXPECT_EQ(wnd.CurrentCursor(), platform::Cursor::IBeam);
}

// Going to a byte (where a compare found the chip different): the caret on
// it, the view scrolled only when the byte is out of sight, the selection gone.
TEST_F(HexEditorTest, ShowOffsetPutsTheCaretOnTheByteInView) {
  struct Case {
    int top;     // the view's first byte before
    int offset;  // the byte shown
    int wantTop;
  } cases[] = {
      {0, 37, 0},             // already in view: no scroll
      {0, 8 * kRows, 8 * kRows},  // just below the page: its row at the top
      {0, 300, 296},
      {320, 5, 0},            // above the view
      {0, 511, 512 - 8 * kRows},  // on the last page: the last page
      {0, 9999, 512 - 8 * kRows}, // past the end: the last byte
  };
  for (const Case& c : cases) {
    Load(512);
    // Starts in the address column. The position expected below is a hex high digit, so ShowOffset
    // must leave the address column by itself.
    ed.SetCaret(0, hexedit::AREA_ADDRESS);
    ed.OnVScroll(platform::scroll::ThumbTrack, c.top / 8);
    ed.SetSelection(2, 6);
    ed.ShowOffset(c.offset);
    // Offsets past the end count as the last byte, 511 for 512 bytes loaded.
    const int offset = std::min(c.offset, 511);
    EXPECT_EQ(ed.GetTopOffset(), c.wantTop) << c.offset;
    EXPECT_EQ(ed.GetCaretOffset(), offset) << c.offset;
    EXPECT_EQ(ed.GetSelStart(), -1) << c.offset;
    // For byte 300 with top 296 this is row 0, column 4. For byte 511 the top is held at 320,
    // which gives row 191 / 8 = 23.
    const int row = (offset - c.wantTop) / 8;
    EXPECT_EQ(ed.GetCaretPos(), (Point{kHexX + 3 * (offset % 8) * kCw, row * kCh})) << c.offset;
    EXPECT_EQ(wnd.Scroll(ScrollBar::Vertical).info.pos, c.wantTop / 8) << c.offset;
  }
  // In the character column the caret stays there.
  Load(512);
  ed.SetCaret(0, hexedit::AREA_CHARS);
  ed.ShowOffset(42);
  EXPECT_EQ(ed.GetCaretPos(), (Point{kCharsX + 2 * kCw, 5 * kCh}));
}

}  // namespace
}  // namespace tavro::test
