// SPDX-License-Identifier: GPL-3.0-or-later
// The image, its public operations and the cell metrics.
#include <climits>

#include "HexEditorFixture.h"

using namespace tavro::hexedit;

namespace tavro::test {
namespace {

using platform::ScrollBar;

// Drives the hex editor control through its public calls and window handlers, then checks the
// bytes, caret, selection, scroll position and cell metrics that come back. A typical test loads
// an image, acts on it and compares the bytes with a ramp, in which byte i of a small image has
// the value i. Loading replaces the image and marks the metrics dirty; the next paint, or a
// handler that needs them, measures again, so rows per page and scroll ranges count only after
// that. A selection start and end of -1 mean that nothing is selected.
TEST_F(HexEditorTest, FreshControlHolds512ZeroBytesAndShowsTheAddressCaret) {
  EXPECT_EQ(ed.GetLength(), 512);
  EXPECT_EQ(Bytes(), std::vector<std::uint8_t>(512, 0));
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_ADDRESS);
  EXPECT_EQ(ed.GetSelStart(), -1);
  EXPECT_EQ(ed.GetSelEnd(), -1);
  EXPECT_EQ(ed.GetTopOffset(), 0);
  EXPECT_EQ(ed.GetBytesPerRow(), 8);
  EXPECT_TRUE(ed.IsMetricsDirty());
  EXPECT_EQ(ed.GetFont().face, "Courier New");
  EXPECT_EQ(ed.GetFont().height, -12);
  EXPECT_EQ(ed.OnGetDlgCode(), hexedit::DLGC_WANTALLKEYS);

  // The address caret is four cells wide, the width of one address, and shows once the window has
  // the focus.
  wnd.GiveFocus();
  EXPECT_TRUE(wnd.Caret().Visible());
  EXPECT_EQ(wnd.Caret().Bounds(), (platform::Rect{0, 0, 4 * kCw, kCh}));
}

TEST_F(HexEditorTest, GetDataCopiesAtMostTheCapacityAndReturnsTheLength) {
  Load(20);
  std::vector<std::uint8_t> small(5, 0xEE);
  EXPECT_EQ(ed.GetData(small.data(), 5), 20);
  EXPECT_EQ(small, (std::vector<std::uint8_t>{0, 1, 2, 3, 4}));

  // With room for 30 and an image of 20, bytes 20 to 29 must keep their 0xEE fill. The result is
  // the image's length in both calls, not the number of bytes copied.
  std::vector<std::uint8_t> big(30, 0xEE);
  EXPECT_EQ(ed.GetData(big.data(), 30), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(big[i], i);
  for (int i = 20; i < 30; ++i) EXPECT_EQ(big[i], 0xEE) << i;

  // A capacity of zero or less still returns the length, so a caller can ask for the size before
  // it has a block.
  EXPECT_EQ(ed.GetData(nullptr, 0), 20);
  EXPECT_EQ(ed.GetData(small.data(), -4), 20);
}

TEST_F(HexEditorTest, SetDataReplacesEverythingAndKeepsTheCallersBlock) {
  Load(512);
  wnd.GiveFocus();
  // Scroll position, caret and selection are moved off their defaults first, so the checks below
  // show SetData putting them back. The thumb position counts rows: 10 is offset 80.
  ed.OnVScroll(platform::scroll::ThumbTrack, 10);
  Key(platform::key::Right, true);
  ASSERT_NE(ed.GetSelStart(), -1);

  std::vector<std::uint8_t> src(40, 0x5A);
  const int paints = wnd.PaintCount();
  EXPECT_TRUE(ed.SetData(src.data(), src.size()));
  src[0] = 0;  // the caller's block stays the caller's
  EXPECT_EQ(Bytes(), std::vector<std::uint8_t>(40, 0x5A));
  EXPECT_EQ(ed.GetCaretOffset(), 0);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_HIGH);
  EXPECT_EQ(ed.GetCaretPos(), (Point{0, 0}));
  EXPECT_EQ(ed.GetTopOffset(), 0);
  EXPECT_EQ(ed.GetSelStart(), -1);
  EXPECT_EQ(ed.GetSelEnd(), -1);
  EXPECT_GT(wnd.PaintCount(), paints);
  EXPECT_FALSE(ed.IsMetricsDirty());  // the paint measured
  // The caret looks like the address caret, while typing goes to the high digit.
  EXPECT_EQ(wnd.Caret().Bounds(), (platform::Rect{0, 0, 4 * kCw, kCh}));
  // The typed digit replaces only the upper half of the byte: 0x5A becomes 0x1A.
  Char('1');
  EXPECT_EQ(Bytes()[0], 0x1A);
}

TEST_F(HexEditorTest, ShorterImageIsNeverPaintedBeyondItsLength) {
  Load(512);
  // Row 30 is offset 240, far beyond the ten bytes loaded next; a top offset carried over would
  // start the paint outside the image.
  ed.OnVScroll(platform::scroll::ThumbTrack, 30);
  Load(10);
  auto& dc = wnd.Paint();
  EXPECT_EQ(ed.GetTopOffset(), 0);
  std::vector<std::string> addresses;
  // Address runs are the ones that start at the left edge. Ten bytes need two rows, at offsets 0
  // and 8.
  for (const DrawCall& c : dc.TextRuns())
    if (c.rect.left == 0) addresses.push_back(c.text);
  EXPECT_EQ(addresses, (std::vector<std::string>{"0000", "0008"}));
}

TEST_F(HexEditorTest, ResetViewPutsTheCaretOnTheHighDigitAtTheTop) {
  Load(512);
  ed.OnVScroll(platform::scroll::ThumbTrack, 5);
  ed.SetCaret(60, hexedit::AREA_CHARS);
  ed.SetSelection(3, 9);
  ed.ResetView();
  EXPECT_EQ(ed.GetCaretOffset(), 0);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_HIGH);
  EXPECT_EQ(ed.GetTopOffset(), 0);
  EXPECT_EQ(ed.GetSelStart(), -1);
  EXPECT_EQ(ed.GetSelEnd(), -1);
  // Only the view is reset; the bytes stay.
  EXPECT_EQ(Bytes(), Ramp(512));
}

TEST_F(HexEditorTest, InsertBytesAddsZerosAndClearsTheSelection) {
  Load(10);
  ed.SetCaret(4, hexedit::AREA_CHARS);
  ed.SetSelection(2, 5);

  EXPECT_TRUE(ed.InsertBytes(10, 3));  // at the end: appends
  std::vector<std::uint8_t> expect = Ramp(10);
  expect.insert(expect.end(), 3, 0);
  EXPECT_EQ(Bytes(), expect);
  // Even an insertion behind the selection drops it, while the caret keeps its offset and area.
  EXPECT_EQ(ed.GetSelStart(), -1);
  EXPECT_EQ(ed.GetSelEnd(), -1);
  EXPECT_EQ(ed.GetCaretOffset(), 4);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_CHARS);

  EXPECT_TRUE(ed.InsertBytes(0, 2));  // at the start: shifts all up
  expect.insert(expect.begin(), 2, 0);
  EXPECT_EQ(Bytes(), expect);

  EXPECT_TRUE(ed.InsertBytes(5, 1));
  expect.insert(expect.begin() + 5, 1, 0);
  EXPECT_EQ(Bytes(), expect);

  // The image now holds 10 + 3 + 2 + 1 = 16 bytes. Offset 16 would still append, so 17 is the
  // first one out of range. A refused call must leave the bytes as they were.
  for (auto [offset, count] : {std::pair{-1, 1}, {17, 1}, {3, -2}}) {
    EXPECT_FALSE(ed.InsertBytes(offset, count)) << offset << " " << count;
  }
  EXPECT_EQ(Bytes(), expect);
}

TEST_F(HexEditorTest, DeleteRangeRemovesNothing) {
  Load(16);
  ed.DeleteRange(2, 9);
  EXPECT_EQ(Bytes(), Ramp(16));
}

// What a given image length should measure to. The row count is capped at the page of 24, and
// partial tells whether the last counted row has fewer than 8 bytes. Length 191 fills 23 rows and
// puts 7 bytes in the next: 24 and true. Length 193 needs 25 rows, but the 24 that fit are full:
// 24 and false.
struct MetricsCase {
  int length;
  int rows;
  bool partial;
};

class HexEditorMetrics : public HexEditorTest, public ::testing::WithParamInterface<MetricsCase> {};

TEST_P(HexEditorMetrics, RowsPerPageAndPartialRow) {
  Load(GetParam().length);
  // The getters return what the last measurement stored, so a paint has to come before them.
  wnd.Paint();
  EXPECT_EQ(ed.GetRowsPerPage(), GetParam().rows);
  EXPECT_EQ(ed.IsPartialRow(), GetParam().partial);
  EXPECT_EQ(ed.GetCharWidth(), kCw);
  EXPECT_EQ(ed.GetCharHeight(), kCh);
  EXPECT_EQ(ed.GetHexX(), kHexX);
  EXPECT_EQ(ed.GetCharsX(), kCharsX);
}

INSTANTIATE_TEST_SUITE_P(Pages, HexEditorMetrics,
                         ::testing::Values(MetricsCase{12, 2, true}, MetricsCase{16, 2, false},
                                           MetricsCase{512, 24, false}, MetricsCase{191, 24, true},
                                           MetricsCase{193, 24, false}, MetricsCase{1, 1, true}));

TEST_F(HexEditorTest, MetricsFollowTheSizeAtThePaintAfterAReset) {
  Load(512);
  wnd.Paint();
  // Room for ten whole rows and a remainder of 5, which must not count as a row.
  wnd.Resize(300, 10 * kCh + 5);
  wnd.Paint();
  EXPECT_EQ(ed.GetRowsPerPage(), 24);  // a size change alone does not remeasure
  // ResetView brings about the new measurement itself; no further Paint call is needed before the
  // getter.
  ed.ResetView();
  EXPECT_EQ(ed.GetRowsPerPage(), 10);
}

TEST_F(HexEditorTest, ScrollBarsAfterTheMetrics) {
  Load(512);
  // The vertical range counts rows, not bytes: 512 / 8 = 64 rows, so positions run from 0 to 63.
  const auto& v = wnd.Scroll(ScrollBar::Vertical);
  EXPECT_EQ(v.info.min, 0);
  EXPECT_EQ(v.info.max, 63);
  EXPECT_EQ(v.info.page, 24);
  EXPECT_EQ(v.info.pos, 0);
  EXPECT_TRUE(v.info.disableNoScroll);
  EXPECT_TRUE(v.enabled);
  const auto& h = wnd.Scroll(ScrollBar::Horizontal);
  EXPECT_EQ(h.info.max, 36 * kCw);
  EXPECT_EQ(h.info.page, 1);
  EXPECT_EQ(h.info.pos, 0);
  ed.OnHScroll(platform::scroll::LineDown, 0);  // ignored
  EXPECT_EQ(ed.GetTopOffset(), 0);
}

// A window that is never painted: the handlers measure for themselves.
TEST(HexEditorUnpainted, HandlersMeasureWhenNoPaintCameFirst) {
  platform::fake::ScopedFakeDesktop desk;
  hexedit::CHexEditor ed;
  FakeWindow wnd(300, kRows * kCh);  // not attached: RepaintNow paints nothing
  ed.Attach(wnd);
  auto img = Ramp(512);
  ed.SetData(img.data(), img.size());  // the first caret measures once
  // The second load marks the metrics dirty again, and with no paint to follow they stay so. The
  // key handler below then has to measure before it can scroll by the right page.
  ed.SetData(img.data(), img.size());
  ASSERT_TRUE(ed.IsMetricsDirty());
  wnd.SetKeyDown(platform::key::Control, true);
  ed.OnKeyDown(platform::key::End, 1, 0);
  wnd.SetKeyDown(platform::key::Control, false);
  EXPECT_FALSE(ed.IsMetricsDirty());
  EXPECT_EQ(ed.GetRowsPerPage(), 24);
  EXPECT_EQ(ed.GetCaretOffset(), 511);
  // Byte 511 is in row 63. For that to be the last of 24 visible rows, the top must be row 40,
  // which is offset 320.
  EXPECT_EQ(ed.GetTopOffset(), 320);
  EXPECT_TRUE(wnd.Caret().Visible());

  // Another load puts the top back to 0 and leaves the metrics stale, so HitTest must measure too.
  // Row 2 starts at offset 16, and cell 6 is the low digit of its first byte.
  ed.SetData(img.data(), img.size());
  EXPECT_TRUE(ed.HitTest(Cell(6, 2)));
  EXPECT_EQ(ed.GetCaretOffset(), 16);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_LOW);
}

TEST_F(HexEditorTest, EmptyImageKeepsTheControlValid) {
  Load(64);
  // A null block is accepted with a size of zero; the limit test below expects null with a size of
  // 5 to be refused.
  EXPECT_TRUE(ed.SetData(nullptr, 0));
  EXPECT_EQ(ed.GetLength(), 0);
  EXPECT_EQ(ed.GetData(nullptr, 10), 0);
  auto& dc = wnd.Paint();
  EXPECT_TRUE(dc.TextRuns().empty());
  // The background is still filled once, though there is no text to draw.
  EXPECT_EQ(dc.Count(DrawOp::FillSolidRect), 1u);

  // The clipboard gets text and a drag is queued, so that paste and the mouse handlers have
  // something to act on. None of the input that follows may give the image a length or move the
  // caret or the top off 0.
  desk->Clip().SetText("xyz");
  wnd.QueueDragDetect(true);
  ed.OnLButtonDown(platform::mouse::LeftButton, Cell(6, 0));
  ed.OnMouseMove(platform::mouse::LeftButton, Cell(9, 3));
  ed.OnLButtonUp(0, Cell(9, 3));
  for (int vk : {platform::key::Left, platform::key::Right, platform::key::Up, platform::key::Down,
                 platform::key::PageUp, platform::key::PageDown, platform::key::Home, platform::key::End,
                 platform::key::Tab, platform::key::Insert, platform::key::Delete}) {
    // Each key goes in plain, then with Shift, then with Ctrl.
    Key(vk);
    Key(vk, true);
    Key(vk, false, true);
  }
  Type("a5 x\b");
  Char(22, true);
  ed.OnEditPaste();
  ed.OnEditSelectAll();
  ed.OnEditCopy();
  ed.OnEditClear();
  ed.OnEditCut();
  ed.OnMouseWheel(0, -120, {});
  ed.OnVScroll(platform::scroll::PageDown, 0);
  ed.OnVScroll(platform::scroll::ThumbTrack, 7);
  // Offset 0 equals the length here, yet the call is refused, unlike an append at the end of a
  // loaded image.
  EXPECT_FALSE(ed.InsertBytes(0, 4));
  wnd.Paint();
  EXPECT_EQ(ed.GetLength(), 0);
  EXPECT_EQ(ed.GetCaretOffset(), 0);
  EXPECT_EQ(ed.GetTopOffset(), 0);

  Load(3);  // and back to a real image
  EXPECT_EQ(Bytes(), Ramp(3));
}

TEST_F(HexEditorTest, ImageOverTheLimitIsRefusedWithNothingChanged) {
  Load(16);
  ed.SetMaxLength(100);
  auto big = Ramp(101);
  EXPECT_FALSE(ed.SetData(big.data(), big.size()));
  EXPECT_EQ(Bytes(), Ramp(16));
  // The block really has 101 bytes, so this size must be refused before anything is read. The cast
  // comes before the addition because INT_MAX + 1 would overflow an int.
  EXPECT_FALSE(ed.SetData(big.data(), static_cast<std::size_t>(INT_MAX) + 1));
  EXPECT_FALSE(ed.SetData(nullptr, 5));
  EXPECT_EQ(Bytes(), Ramp(16));
  // 16 + 84 is exactly the limit and is accepted; one byte more is not.
  EXPECT_TRUE(ed.InsertBytes(16, 84));
  EXPECT_FALSE(ed.InsertBytes(0, 1));
  EXPECT_EQ(ed.GetLength(), 100);
}

TEST_F(HexEditorTest, BufferSnapshotStaysWhatItWasWhenTaken) {
  Load(16);
  // The snapshot is held across an edit. Both typed digits go into byte 2, which becomes 0xFF in
  // the control's buffer, while the snapshot must still read 2.
  CHexEditor::Image snap = ed.GetBuffer();
  ASSERT_EQ(snap->size(), 16u);
  ed.SetCaret(2, hexedit::AREA_HEX_HIGH);
  Type("ff");
  EXPECT_EQ(Bytes()[2], 0xFF);
  EXPECT_EQ((*snap)[2], 2);
  EXPECT_EQ(ed.GetBuffer()->at(2), 0xFF);
  EXPECT_EQ(ed.GetLength(), 16);
}

}  // namespace
}  // namespace tavro::test

namespace tavro::test {
namespace {

TEST_F(HexEditorTest, OwnersSelectionIsKeptWithinTheImage) {
  Load(16);
  ed.SetSelection(-5, 3);
  EXPECT_EQ(ed.GetSelStart(), -1);
  EXPECT_EQ(ed.GetSelEnd(), -1);
  ed.SetSelection(2, 999);
  EXPECT_EQ(ed.GetSelStart(), 2);
  EXPECT_EQ(ed.GetSelEnd(), 16);
  // The negative start above dropped the whole selection. Here the start is cut to the length, the
  // negative end becomes -1, and the two are not put in order.
  ed.SetSelection(INT_MAX, INT_MIN);
  EXPECT_EQ(ed.GetSelStart(), 16);
  EXPECT_EQ(ed.GetSelEnd(), -1);
  // The end is cut to 16, so Insert adds 16 bytes and the length goes from 16 to 32.
  ed.SetSelection(0, INT_MAX);
  Key(platform::key::Insert);  // counts 16
  EXPECT_EQ(ed.GetLength(), 32);
}

}  // namespace
}  // namespace tavro::test
