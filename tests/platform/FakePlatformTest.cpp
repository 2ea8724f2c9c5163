// SPDX-License-Identifier: GPL-3.0-or-later
// The fake backend is what every control test measures against, so its
// metrics, layout and platform-like rules must hold exactly.
#include <gtest/gtest.h>

#include "platform/Desktop.h"
#include "platform/Keys.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/RecordingDrawContext.h"

using namespace tavro::platform;
using namespace tavro::platform::fake;

// Drives the in-memory drawing context, progress control, window and desktop through their
// platform calls, then checks what they recorded. Text sizes and positions rest on a fixed cell of
// 7 by 14 pixels, so expected rectangles can be worked out by hand. Tests build their own objects,
// but the bitmap registry and the current desktop are shared by the process: a test that changes
// one puts it back, by a reset call or by the end of a scope.
TEST(RecordingDrawContext, CellMetricsCountCodePoints) {
  RecordingDrawContext dc;
  dc.SelectFont({"Arial", -30, 0, 700});
  EXPECT_EQ(dc.GetTextExtent("00FF"), (Size{28, 14}));
  EXPECT_EQ(dc.GetTextExtent("就绪"), (Size{14, 14}));  // two code points, six bytes
  EXPECT_EQ(dc.GetTextExtent(""), (Size{0, 14}));
  EXPECT_EQ(dc.GetCharAdvance(U'W'), 7);
}

TEST(RecordingDrawContext, RecordsStateWithEachCall) {
  RecordingDrawContext dc;
  dc.SetTextColor(0x0000FF);
  dc.SetBkColor(0x00FF00);
  dc.SetBkMode(BkMode::Transparent);
  dc.SetClipRect({0, 0, 10, 10});
  // The call keeps a copy of the colours, mode and clip set before it. Its rectangle is the text's
  // own, 3 + 2 * 7 = 17 by 4 + 14 = 18, and is not cut to the clip, which ends at 10.
  dc.TextOut(3, 4, "ab");
  const DrawCall* t = dc.FindText("ab");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rect, (Rect{3, 4, 17, 18}));
  EXPECT_EQ(t->textColor, 0x0000FFu);
  EXPECT_EQ(t->bkColor, 0x00FF00u);
  EXPECT_EQ(t->bkMode, BkMode::Transparent);
  EXPECT_TRUE(t->clipped);
  EXPECT_EQ(t->clip, (Rect{0, 0, 10, 10}));
}

// The cell of "x" covers columns 0 to 6 and rows 0 to 13, so (6, 13) is its last pixel and (7, 0)
// still shows the earlier fill. Right and bottom edges are exclusive: (20, 0) was never painted.
TEST(RecordingDrawContext, FillSetsBackgroundColourAndPixels) {
  RecordingDrawContext dc;
  dc.FillSolidRect({0, 0, 20, 20}, 0x112233);
  EXPECT_EQ(dc.BkColor(), 0x112233u);  // as CDC::FillSolidRect leaves it
  dc.SetBkColor(0x445566);
  dc.TextOut(0, 0, "x");  // opaque: paints its background
  EXPECT_EQ(dc.FillColorAt({6, 13}), 0x445566u);
  EXPECT_EQ(dc.FillColorAt({7, 0}), 0x112233u);
  EXPECT_FALSE(dc.FillColorAt({20, 0}).has_value());
}

struct DrawTextCase {
  unsigned format;
  Rect expectText;
  // Measured from the top of the rectangle to the bottom of the text, not the text height: centred
  // text ending at 47 in a rectangle starting at 20 gives 27.
  int expectResult;
};

class DrawTextPlacement : public ::testing::TestWithParam<DrawTextCase> {};

TEST_P(DrawTextPlacement, PlacesTheTextInTheRectangle) {
  RecordingDrawContext dc;
  Rect r{10, 20, 110, 60};  // 100 x 40; "abcd" is 28 x 14
  const int result = dc.DrawText("abcd", r, GetParam().format);
  // Without DT_CALCRECT the caller's rectangle must come back unchanged.
  EXPECT_EQ(r, (Rect{10, 20, 110, 60}));
  ASSERT_EQ(dc.TextRuns().size(), 1u);
  EXPECT_EQ(dc.TextRuns()[0].rect, GetParam().expectText);
  EXPECT_EQ(result, GetParam().expectResult);
}

// Centring halves the free space: (100 - 28) / 2 = 36 puts the left edge at 46, and (40 - 14) / 2
// = 13 puts the top at 33.
INSTANTIATE_TEST_SUITE_P(
    Flags, DrawTextPlacement,
    ::testing::Values(DrawTextCase{DT_LEFT | DT_TOP, {10, 20, 38, 34}, 14},
                      DrawTextCase{DT_CENTER | DT_SINGLELINE, {46, 20, 74, 34}, 14},
                      DrawTextCase{DT_RIGHT | DT_SINGLELINE, {82, 20, 110, 34}, 14},
                      DrawTextCase{DT_VCENTER | DT_SINGLELINE, {10, 33, 38, 47}, 27},
                      DrawTextCase{DT_BOTTOM | DT_SINGLELINE, {10, 46, 38, 60}, 40},
                      // DT_VCENTER only acts on a single line.
                      DrawTextCase{DT_VCENTER, {10, 20, 38, 34}, 14}));

TEST(RecordingDrawContext, CalcRectMeasuresWithoutDrawing) {
  RecordingDrawContext dc;
  Rect r{5, 5, 6, 6};
  // The longer line has 8 cells, so 56 wide, and two lines are 28 high. The rectangle keeps its
  // top-left corner and grows from there, however small it was.
  EXPECT_EQ(dc.DrawText("line one\nline", r, DT_CALCRECT), 28);
  EXPECT_EQ(r, (Rect{5, 5, 5 + 56, 5 + 28}));
  EXPECT_TRUE(dc.TextRuns().empty());
  EXPECT_EQ(dc.Count(DrawOp::CalcRect), 1u);
  Rect p{0, 0, 100, 14};
  // A doubled ampersand takes one cell and a single one takes none, which leaves four cells and
  // pulls the right edge in from 100 to 28.
  dc.DrawText("a&&b&c", p, DT_CALCRECT | DT_SINGLELINE);  // shows "a&bc"
  EXPECT_EQ(p.right, 28);
}

TEST(RecordingDrawContext, BitmapsFromTheRegistry) {
  RecordingDrawContext dc;
  EXPECT_EQ(dc.GetBitmapSize("BM1"), (Size{80, 15}));
  EXPECT_EQ(dc.GetBitmapSize("nope"), (Size{0, 0}));
  EXPECT_FALSE(dc.DrawBitmap("nope", 1, 1));
  RegisterFakeBitmap("TILE", {3, 2});
  EXPECT_TRUE(dc.DrawBitmap("TILE", 1, 1));
  EXPECT_EQ(dc.CallsOf(DrawOp::DrawBitmap).back().rect, (Rect{1, 1, 4, 3}));
  // The registry outlives the drawing context, so without this reset TILE would still be there for
  // later tests.
  ResetFakeBitmaps();
  EXPECT_EQ(dc.GetBitmapSize("TILE"), (Size{0, 0}));
}

// The position is clamped on every change, whether it comes from SetPos, DeltaPos or a new range.
TEST(FakeProgressControl, ClampsEveryPositionIntoTheRange) {
  FakeProgressControl p(true);
  EXPECT_EQ(p.GetLower(), 0);
  EXPECT_EQ(p.GetUpper(), 100);
  p.SetRange(0, 16);
  p.SetPos(20);
  EXPECT_EQ(p.GetPos(), 16);
  p.DeltaPos(1);  // a step at the top leaves it full
  EXPECT_EQ(p.GetPos(), 16);
  p.SetPos(-3);
  EXPECT_EQ(p.GetPos(), 0);
  p.DeltaPos(-1);
  EXPECT_EQ(p.GetPos(), 0);
  p.SetPos(10);
  p.SetRange(0, 4);  // a narrower range pulls the position in
  EXPECT_EQ(p.GetPos(), 4);
  // 4 + INT32_MAX does not fit in 32 bits, so the step must not wrap round to a negative position
  // and end at 0.
  p.DeltaPos(INT32_MAX);
  EXPECT_EQ(p.GetPos(), 4);
}

TEST(FakeWindow, ProgressControlOutlivingItsParentIsMarked) {
  std::unique_ptr<ProgressControl> p;
  FakeProgressControl* raw = nullptr;
  {
    FakeWindow w(100, 20);
    p = w.CreateProgressControl(false);
    // Only looks at the control; p owns it, so raw stays valid after the window is gone and until
    // p is reset.
    raw = static_cast<FakeProgressControl*>(p.get());
    EXPECT_EQ(w.ProgressControls().size(), 1u);
    EXPECT_TRUE(raw->ParentAlive());
  }
  EXPECT_FALSE(raw->ParentAlive());
  p.reset();  // no crash
}

// The caret shows only at hide level 0. Creation starts it at 1, each hide adds one and each show
// takes one off.
TEST(FakeWindow, CaretFollowsTheHideLevel) {
  FakeWindow w(100, 100);
  w.ShowCaret();  // no caret: nothing
  EXPECT_FALSE(w.Caret().exists);
  w.CreateCaret(7, 14);
  EXPECT_FALSE(w.Caret().Visible());  // created hidden
  w.ShowCaret();
  EXPECT_TRUE(w.Caret().Visible());
  // Were the level to drop to -1 here, the next single hide would bring it to 0 and leave the
  // caret visible.
  w.ShowCaret();  // does not go below 0
  w.HideCaret();
  EXPECT_FALSE(w.Caret().Visible());
  // Now at level 2, so it takes two shows to bring the caret back.
  w.HideCaret();
  w.ShowCaret();
  EXPECT_FALSE(w.Caret().Visible());
  w.ShowCaret();
  EXPECT_TRUE(w.Caret().Visible());
  w.SetCaretPos(21, 28);
  EXPECT_EQ(w.Caret().Bounds(), (Rect{21, 28, 28, 42}));
  w.CreateCaret(28, 14);  // replaces the old one, hidden again
  EXPECT_FALSE(w.Caret().Visible());
  w.DestroyCaret();
  w.SetCaretPos(1, 1);
  EXPECT_FALSE(w.Caret().exists);
}

TEST(FakeWindow, PopupMenuNeverReturnsAGreyedItem) {
  FakeWindow w;
  std::vector<MenuItem> items{{57634, "复制", false, true}, {0, "", true, true},
                              {57637, "粘贴", false, false}};
  // Each menu call uses up one queued choice. The greyed 57637 is consumed and answered with 0,
  // and the next call gets 57634.
  w.QueueMenuChoice(57637);
  w.QueueMenuChoice(57634);
  EXPECT_EQ(w.ShowPopupMenu(items, {5, 6}), 0);
  EXPECT_EQ(w.ShowPopupMenu(items, {5, 6}), 57634);
  EXPECT_EQ(w.ShowPopupMenu(items, {5, 6}), 0);  // queue empty: dismissed
  ASSERT_EQ(w.PopupMenus().size(), 3u);
  EXPECT_EQ(w.PopupMenus()[0].items.size(), 3u);
  EXPECT_EQ(w.PopupMenus()[0].screenPoint, (Point{5, 6}));
}

TEST(FakeWindow, ScrollPositionClampedLikeThePlatform) {
  FakeWindow w;
  // The last position that still shows a full page is 63 - 10 + 1 = 54, so 100 is pulled back to
  // that.
  w.SetScrollInfo(ScrollBar::Vertical, {0, 63, 10, 100, true}, true);
  EXPECT_EQ(w.Scroll(ScrollBar::Vertical).info.pos, 54);
  w.SetScrollPos(ScrollBar::Vertical, -5, true);
  EXPECT_EQ(w.Scroll(ScrollBar::Vertical).info.pos, 0);
  // Only SetScrollPos is counted; the SetScrollInfo above is not.
  EXPECT_EQ(w.Scroll(ScrollBar::Vertical).setPosCount, 1);
}

// Paints a single pixel in colour 5, so that a test can tell its paint from an empty one, and
// counts the calls it gets.
class PaintCounter : public ControlHandler {
 public:
  void OnPaint(DrawContext& dc) override { dc.FillSolidRect({0, 0, 1, 1}, 5); ++paints; }
  void OnTimer(unsigned id) override { timers.push_back(id); }
  void OnSetFocus() override { ++focus; }
  int paints = 0, focus = 0;
  std::vector<unsigned> timers;
};

TEST(FakeWindow, RepaintPaintsTheHandlerAndTimersFireOnlyWhileSet) {
  FakeWindow w(50, 50);
  PaintCounter h;
  w.Attach(&h);
  w.RepaintNow();
  EXPECT_EQ(h.paints, 1);
  EXPECT_EQ(w.LastPaint().FillColorAt({0, 0}), 5u);
  w.StartTimer(20000, 100);
  EXPECT_TRUE(w.FireTimer(20000));
  w.StopTimer(20000);
  EXPECT_FALSE(w.FireTimer(20000));
  EXPECT_EQ(h.timers, std::vector<unsigned>{20000});
  w.SetFocus();
  // The window already has the focus, so the handler is not told again.
  w.SetFocus();
  EXPECT_EQ(h.focus, 1);
}

TEST(Desktop, HeadlessDefaultAndScopedFake) {
  EXPECT_EQ(CurrentDesktop().SystemColor(SysColor::Window), 0xFFFFFFu);
  {
    ScopedFakeDesktop d;
    d->QueueAnswer(box::NoChosen);
    EXPECT_EQ(CurrentDesktop().ShowMessageBox("t", "c", box::YesNo | box::IconQuestion), box::NoChosen);
    // The queued answer went to the first box. With none left, a Yes/No box answers Yes.
    EXPECT_EQ(CurrentDesktop().ShowMessageBox("t2", "c", box::YesNo), box::YesChosen);
    ASSERT_EQ(d->MessageBoxes().size(), 2u);
    EXPECT_EQ(d->MessageBoxes()[0].style, box::YesNo | box::IconQuestion);
    d->Clip().SetText("AB");
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(CurrentDesktop().GetClipboard().GetData(kFormatText, out));
    // Clipboard text carries its terminating zero, so two characters make three bytes.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{'A', 'B', 0}));
    EXPECT_FALSE(CurrentDesktop().GetClipboard().IsAvailable(kFormatBinaryData));
  }
  EXPECT_EQ(CurrentDesktop().GuiFont().face, "MS Sans Serif");
}

TEST(FakeWindow, InvalidationWaitsForThePaint) {
  FakeWindow w(10, 10);
  PaintCounter h;
  w.Attach(&h);
  EXPECT_FALSE(w.PaintIfNeeded());
  w.Invalidate(false);
  // Invalidations before a paint merge into one: two requests, one OnPaint. Nothing is painted
  // until PaintIfNeeded runs, and that clears the request.
  w.Invalidate(true);
  EXPECT_EQ(h.paints, 0);
  EXPECT_TRUE(w.PaintIfNeeded());
  EXPECT_EQ(h.paints, 1);
  EXPECT_TRUE(w.LastInvalidateErased());
  EXPECT_FALSE(w.NeedsPaint());
}

TEST(RecordingDrawContext, WordBreakAndEllipsis) {
  RecordingDrawContext dc;
  Rect r{0, 0, 70, 100};  // ten cells wide
  // All 13 cells do not fit in ten, so the line breaks before "three". The width then shrinks to
  // the longest line, 7 * 7 = 49.
  EXPECT_EQ(dc.DrawText("one two three", r, DT_WORDBREAK | DT_CALCRECT), 28);
  EXPECT_EQ(r, (Rect{0, 0, 49, 28}));  // "one two" / "three"
  Rect e{0, 0, 49, 14};  // seven cells
  // The dots take three of the seven cells and leave four for letters. The record keeps both the
  // full text and what was shown.
  dc.DrawText("abcdefghij", e, DT_SINGLELINE | DT_END_ELLIPSIS);
  ASSERT_EQ(dc.TextRuns().size(), 1u);
  EXPECT_EQ(dc.TextRuns()[0].rect.Width(), 49);
  EXPECT_EQ(dc.TextRuns()[0].shown, "abcd...");
  EXPECT_EQ(dc.TextRuns()[0].text, "abcdefghij");
}
