// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "StatusBarFixture.h"
#include "platform/fake/RecordingDrawContext.h"

using namespace tavro::frame;

using namespace tavro;
using namespace tavro::platform;
using namespace tavro::platform::fake;

namespace {

// The light and dark colours serve both the pane outlines and the lines of the size grip; the
// third is the bar's own ground, filled before the panes.
constexpr Color kLight = 0xFFFFFF;
constexpr Color kDark = 0x99A8AC;
constexpr Color kFace = 0xD8E9EC;

// Text measured at a chosen size (the fake's cells are 7 x 14).
struct SizedTextContext : RecordingDrawContext {
  // Only the measuring is replaced. Drawing calls are still recorded by the base class.
  Size ext{50, 14};
  Size GetTextExtent(std::string_view) override { return ext; }
};

// A window whose measuring (what the timer's tick steps by) can be given
// the same chosen size as the paint.
struct MeasuredWindow : FakeWindow {
  using FakeWindow::FakeWindow;
  // While this is empty, measuring works as in the plain fake window. A scroll test that sets it
  // must paint through a SizedTextContext of the same size, or the tick would wrap the counter at
  // one text size and the paint would place another.
  std::optional<Size> ext;
  std::unique_ptr<DrawContext> MeasuringContext() override {
    if (!ext) return FakeWindow::MeasuringContext();
    auto dc = std::make_unique<SizedTextContext>();
    dc->ext = *ext;
    return dc;
  }
};

// Pane 1's content rectangle is x 10..110, y 3..23.
struct Paint : ::testing::Test {
  ScopedFakeDesktop desktop;
  MeasuredWindow window{300, 24};
  CPaneStatusBar bar;
  // The pane's outer rectangle, 9..111 by 2..24, less one pixel of border on each side. Right and
  // bottom are exclusive.
  const Rect content{10, 3, 110, 23};

  void SetUp() override {
    window.Attach(&bar);
    const unsigned ids[] = {1, 2};
    ASSERT_TRUE(bar.CreateBar(&window, test::Lookup(), ids, 2, frame::SBPS_NORMAL));
    bar.ChangePaneWidth(0, 1);
    bar.ChangePaneWidth(1, 96);
    // With pane 0 silent, the texts and bitmaps a test records come from pane 1 alone.
    bar.GetPane(0).SetStyle(0);  // shows nothing but its ground
    // The positions expected in the tests below rest on this rectangle, so the setup stops here if
    // the layout differs. The pane is 96 + 6 = 102 pixels wide, from 9 to 111.
    ASSERT_EQ(bar.GetItemRect(1), (Rect{9, 2, 111, 24}));
    // The fake bitmaps are registered by name outside the fixture, which is why TearDown resets
    // them. "Z" loads but has no size.
    RegisterFakeBitmap("T", {30, 8});
    RegisterFakeBitmap("Z", {0, 0});
  }
  void TearDown() override { ResetFakeBitmaps(); }

  CStatusPane& pane() { return bar.GetPane(1); }
  // One tick of the refresh timer, as the system would send it.
  void Tick() { ASSERT_TRUE(window.FireTimer(kStatusBarTimerId)); }
  // Paints the whole bar straight into the given context, whether or not the window has a paint
  // pending, and without moving a scroll counter. The calls are returned by value, so the
  // temporary context may end with the call.
  template <typename Ctx = RecordingDrawContext>
  std::vector<DrawCall> PaintOps(DrawOp op, Ctx&& dc = Ctx{}) {
    bar.OnPaint(dc);
    return dc.CallsOf(op);
  }
  std::vector<Point> BitmapPoints() {
    std::vector<Point> points;
    for (const DrawCall& c : PaintOps(DrawOp::DrawBitmap)) points.push_back(c.point);
    return points;
  }
};

}  // namespace

TEST_F(Paint, BordersByPaneStyle) {
  struct Case { unsigned style; int outlines; Color topLeft, bottomRight; };
  const Case cases[] = {
      {frame::SBPS_NORMAL, 1, kDark, kLight},              // sunken
      {frame::SBPS_POPOUT, 1, kLight, kDark},              // raised
      {frame::SBPS_NOBORDERS, 0, 0, 0},
      {frame::SBPS_POPOUT | frame::SBPS_NOBORDERS, 1, kLight, kDark},
  };
  // The last row sets both flags: the raised outline wins over the request for no border.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    bar.ChangePaneStyle(1, c.style);
    std::vector<DrawCall> outlines;
    // Pane 0 may draw an outline as well, so the calls are filtered by pane 1's rectangle.
    for (const DrawCall& d : PaintOps(DrawOp::Draw3dRect))
      if (d.rect == bar.GetItemRect(1)) outlines.push_back(d);
    ASSERT_EQ(static_cast<int>(outlines.size()), c.outlines);
    if (c.outlines) {
      EXPECT_EQ(outlines[0].color, c.topLeft);
      EXPECT_EQ(outlines[0].color2, c.bottomRight);
    }
  }
}

TEST_F(Paint, GroundInsetAndClipPerPane) {
  // The setter takes the enabled colour first and the disabled one second, while the arrays it
  // fills are indexed the other way round: [1] enabled, [0] disabled.
  pane().SetBackColor(Rgb(1, 2, 3), Rgb(4, 5, 6));
  RecordingDrawContext dc;
  bar.OnPaint(dc);
  auto fills = dc.CallsOf(DrawOp::FillSolidRect);
  ASSERT_GE(fills.size(), 3u);
  EXPECT_EQ(fills[0].rect, window.GetClientRect());
  EXPECT_EQ(fills[0].color, kFace);
  EXPECT_EQ(dc.FillColorAt({10, 3}), Rgb(1, 2, 3));
  // (109, 22) is the last pixel inside the exclusive right and bottom edges, and (9, 2) below lies
  // on the border, which the pane's ground must not cover.
  EXPECT_EQ(dc.FillColorAt({109, 22}), Rgb(1, 2, 3));
  EXPECT_NE(dc.FillColorAt({9, 2}), Rgb(1, 2, 3));
  auto clips = dc.CallsOf(DrawOp::SetClipRect);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[1].rect, content);
  // One clip is set and one cleared per pane, so a pane's clip does not cut off what is drawn
  // after it.
  EXPECT_EQ(dc.Count(DrawOp::ClearClip), 2u);
  // A disabled pane uses the first element of each pair.
  bar.ChangePaneStyle(1, frame::SBPS_DISABLED);
  pane().SetText("on", "off");
  pane().m_crText[0] = Rgb(9, 9, 9);
  RecordingDrawContext dc2;
  bar.OnPaint(dc2);
  EXPECT_EQ(dc2.FillColorAt({10, 3}), Rgb(4, 5, 6));
  const DrawCall* off = dc2.FindText("off");
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(off->textColor, Rgb(9, 9, 9));
  EXPECT_EQ(dc2.FindText("on"), nullptr);
}

TEST_F(Paint, TextPaneFallsBackToThePlatformText) {
  // No text has been set yet, so "B" is what the lookup passed to CreateBar gave for the second
  // indicator. Once SetText supplies a text, it takes precedence.
  auto texts = PaintOps(DrawOp::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "B");
  EXPECT_EQ(texts[0].bounds, content);
  EXPECT_EQ(texts[0].bkMode, BkMode::Transparent);
  EXPECT_EQ(texts[0].font, pane().m_logFont);
  EXPECT_EQ(texts[0].textColor, pane().m_crText[1]);
  pane().SetText("就绪", "");
  texts = PaintOps(DrawOp::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "就绪");
}

TEST(PaintFrame, PaneZeroShowsReadyUntilATextIsSet) {
  test::FrameBar f;
  RecordingDrawContext dc;
  f.bar.OnPaint(dc);
  const DrawCall* ready = dc.FindText("就绪");
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->bounds, (Rect{1, 3, 65, 21}));
  EXPECT_EQ(ready->font.face, "Arial");
  EXPECT_EQ(ready->font.height, -12);
  // Pane 1 holds the progress control and pane 2 a picture, so pane 0's is the one text drawn.
  EXPECT_EQ(dc.Texts().size(), 1u);
  auto bitmaps = dc.CallsOf(DrawOp::DrawBitmap);
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0].text, "BM2");
  EXPECT_EQ(bitmaps[0].point, (Point{f.bar.GetItemRect(2).left + 1, 3}));
  // The progress control covers pane 1 with its border.
  ASSERT_NE(f.bar.GetPane(1).m_pProgress, nullptr);
  EXPECT_EQ(f.bar.GetPane(1).m_pProgress->GetRect(), f.bar.GetItemRect(1));
}

TEST_F(Paint, EmptyTextsAndPlatformTextDrawNothing) {
  const unsigned ids[] = {1, 2};
  // The lookup succeeds with an empty string, which differs from finding nothing: there is a
  // platform text, but it has no characters to draw.
  bar.CreateBar(&window, [](unsigned id) -> std::optional<std::string> { return std::string(); },
                ids, 2, frame::SBPS_NORMAL);
  EXPECT_TRUE(PaintOps(DrawOp::DrawText).empty());
}

TEST_F(Paint, HorizontalScrollSequenceOfAFiftyPixelText) {
  window.ext = Size{50, 14};
  pane().SetText("fifty", "");
  // DT_CENTER and DT_RIGHT are set to be dropped: a scrolling text is placed by its left edge, and
  // either flag would shift it within its bounds.
  pane().SetStyle(frame::SPS_TEXT | frame::SPS_HSCROLL | DT_CENTER | DT_RIGHT | DT_VCENTER);
  std::vector<int> lefts;
  for (int tick = 1; tick <= 53; ++tick) {
    Tick();
    auto texts = PaintOps(DrawOp::DrawText, SizedTextContext{});
    ASSERT_EQ(texts.size(), 1u);
    lefts.push_back(texts[0].bounds.left);
    EXPECT_EQ(texts[0].bounds.right, 110);
    // Scrolling text is left-aligned; other flags pass through.
    EXPECT_EQ(texts[0].format, DT_VCENTER);
  }
  EXPECT_EQ(lefts[0], 9);
  EXPECT_EQ(lefts[1], 8);
  // The left edge is 10 less the counter. At tick 50 it is 10 - 50 = -40, where the fifty pixels
  // end exactly at the pane's left edge. Tick 51 passes the text's width, so the counter becomes
  // -100, the negative pane width, and the text enters at 10 + 100 = 110.
  EXPECT_EQ(lefts[49], -40);
  EXPECT_EQ(lefts[50], 110);  // counter restarts at -100
  // Read after all 53 ticks: -100 at tick 51, -99 at 52, -98 at 53.
  EXPECT_EQ(pane().m_nScrollX, -98);
  EXPECT_EQ(lefts[51], 109);
  EXPECT_EQ(lefts[52], 108);
}

TEST_F(Paint, VerticalScrollRestartsBelowThePane) {
  window.ext = Size{50, 14};
  pane().SetText("x", "");
  pane().SetStyle(frame::SPS_TEXT | frame::SPS_VSCROLL);
  std::vector<int> tops;
  for (int tick = 1; tick <= 16; ++tick) {
    Tick();
    tops.push_back(PaintOps(DrawOp::DrawText, SizedTextContext{})[0].bounds.top);
  }
  EXPECT_EQ(tops[0], 2);
  // The top is 3 less the counter. At tick 14 the text, 14 high, has just left the pane at -11.
  // Tick 15 sets the counter to -20, the negative pane height, which gives 3 + 20 = 23.
  EXPECT_EQ(tops[13], 3 - 14);
  EXPECT_EQ(tops[14], 23);  // restart value -20: enters from the bottom
  EXPECT_EQ(tops[15], 22);
}

TEST_F(Paint, TiledTexts) {
  pane().SetText("ab", "");
  // Without scrolling: once, with two trailing spaces.
  pane().SetStyle(frame::SPS_TEXT | frame::SPS_TILE | DT_CENTER);
  auto texts = PaintOps(DrawOp::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  // The two spaces keep neighbouring tiles apart and count in the tile's width: four cells of 7
  // pixels make 28.
  EXPECT_EQ(texts[0].text, "ab  ");
  EXPECT_EQ(texts[0].format, DT_CENTER);
  EXPECT_EQ(texts[0].bounds, content);

  // Horizontal: columns every 28 pixels from one pixel left of the pane.
  pane().SetStyle(frame::SPS_TEXT | frame::SPS_TILE | frame::SPS_HSCROLL);
  Tick();
  texts = PaintOps(DrawOp::DrawText);
  std::vector<int> lefts;
  for (auto& t : texts) lefts.push_back(t.bounds.left);
  // The next column would start at 93 + 28 = 121, past the right edge at 110, so the row ends
  // after four. The last tile is cut by the clip.
  EXPECT_EQ(lefts, (std::vector<int>{9, 37, 65, 93}));
  // The counter runs 1..28 and starts again at 1.
  pane().m_nScrollX = 28;
  Tick();
  texts = PaintOps(DrawOp::DrawText);
  EXPECT_EQ(texts.front().bounds.left, 9);
  EXPECT_EQ(pane().m_nScrollX, 1);

  // Both: a grid, each column from the same top.
  pane().m_nScrollX = pane().m_nScrollY = 0;
  pane().SetStyle(frame::SPS_TEXT2 | frame::SPS_TILE | frame::SPS_HSCROLL | frame::SPS_VSCROLL);
  Tick();
  texts = PaintOps(DrawOp::DrawText);
  // The tiles are recorded column by column, top to bottom. A third row would start at 16 + 14 =
  // 30, below the pane's bottom at 23.
  ASSERT_EQ(texts.size(), 4u * 2u);  // x 9,37,65,93; y 2,16
  EXPECT_EQ(texts[0].bounds, (Rect{9, 2, 110, 23}));
  EXPECT_EQ(texts[1].bounds, (Rect{9, 16, 110, 23}));
  EXPECT_EQ(texts[2].bounds, (Rect{37, 2, 110, 23}));

  // Vertical only.
  pane().m_nScrollY = 0;
  pane().SetStyle(frame::SPS_TEXT | frame::SPS_TILE | frame::SPS_VSCROLL);
  Tick();
  texts = PaintOps(DrawOp::DrawText);
  ASSERT_EQ(texts.size(), 2u);
  // Without horizontal scrolling the single column stays on the content's left edge and does not
  // begin one pixel outside it.
  EXPECT_EQ(texts[0].bounds.left, 10);
}

TEST_F(Paint, TiledTextMeasuredZeroWideDrawsOnce) {
  pane().SetText("ab", "");
  pane().SetStyle(frame::SPS_TEXT | frame::SPS_TILE | frame::SPS_HSCROLL | frame::SPS_VSCROLL);
  SizedTextContext dc;
  // A tile of no size would never advance the drawing position, so tiling has to stop after one
  // text in both directions.
  dc.ext = {0, 0};
  bar.OnPaint(dc);
  EXPECT_EQ(dc.Count(DrawOp::DrawText), 1u);
}

TEST_F(Paint, BitmapAlignment) {
  pane().SetText("T", "T");
  struct Case { std::uint32_t bits; Point at; };
  // The picture is 30 x 8 in a content of 10..110 by 3..23. Centred it lies at (45, 9); right and
  // bottom give 110 - 30 = 80 and 23 - 8 = 15. In the last row the right alignment has already
  // moved the left edge to 80, and centring from there gives 80 again.
  const Case cases[] = {
      {0, {10, 3}},
      {frame::SPS_ALIGN_HCENTER | frame::SPS_ALIGN_VCENTER, {(110 - 30 + 10) / 2, (23 - 8 + 3) / 2}},
      {frame::SPS_ALIGN_RIGHT | frame::SPS_ALIGN_BOTTOM, {80, 15}},
      {frame::SPS_ALIGN_RIGHT | frame::SPS_ALIGN_HCENTER, {(110 - 30 + 80) / 2, 3}},
  };
  for (const Case& c : cases) {
    pane().SetStyle(frame::SPS_BITMAP | c.bits);
    EXPECT_EQ(BitmapPoints(), (std::vector<Point>{c.at})) << c.bits;
  }
  pane().SetStyle(frame::SPS_BITMAP | frame::SPS_STRETCH);
  auto stretched = PaintOps(DrawOp::StretchBitmap);
  ASSERT_EQ(stretched.size(), 1u);
  EXPECT_EQ(stretched[0].rect, content);
  // Stretch gives way to scrolling.
  pane().SetStyle(frame::SPS_BITMAP | frame::SPS_STRETCH | frame::SPS_HSCROLL);
  Tick();
  // A single picture, one pixel left of the content after one tick, in its own size.
  EXPECT_EQ(BitmapPoints(), (std::vector<Point>{{9, 3}}));
  EXPECT_TRUE(PaintOps(DrawOp::StretchBitmap).empty());
}

TEST_F(Paint, TiledBitmaps) {
  pane().SetText("T", "T");
  pane().SetStyle(frame::SPS_BITMAP | frame::SPS_TILE);  // grid over the pane
  // Columns step by the width 30 and rows by the height 8, drawn column by column. The column at
  // 100 and the row at 19 reach past the content and are cut by the clip.
  EXPECT_EQ(BitmapPoints(), (std::vector<Point>{{10, 3}, {10, 11}, {10, 19}, {40, 3}, {40, 11},
                                                {40, 19}, {70, 3}, {70, 11}, {70, 19}, {100, 3},
                                                {100, 11}, {100, 19}}));
  pane().SetStyle(frame::SPS_BITMAP | frame::SPS_TILE | frame::SPS_HSCROLL);
  Tick();
  // Scrolling along one axis tiles along that axis alone: here a single row, and below, with
  // vertical scrolling, a single column.
  EXPECT_EQ(BitmapPoints(), (std::vector<Point>{{9, 3}, {39, 3}, {69, 3}, {99, 3}}));
  pane().SetStyle(frame::SPS_BITMAP | frame::SPS_TILE | frame::SPS_VSCROLL);
  Tick();
  EXPECT_EQ(BitmapPoints(), (std::vector<Point>{{10, 2}, {10, 10}, {10, 18}}));
}

TEST_F(Paint, BitmapWithoutNameOrThatFailsToLoadDrawsNothing) {
  // Three ways to have no picture: no name, a name that is not registered, and a bitmap of size 0
  // x 0. The last one loads, but as a tile it would never advance.
  for (const char* name : {"", "missing", "Z"}) {
    // Adding 0u gives the flags the same unsigned type as the first element, which the braced list
    // needs to be deduced.
    for (std::uint32_t extra : {0u, 0u + frame::SPS_TILE, 0u + (frame::SPS_TILE | frame::SPS_HSCROLL | frame::SPS_VSCROLL), 0u + frame::SPS_STRETCH}) {
      pane().SetText(name, name);
      pane().SetStyle(frame::SPS_BITMAP | extra);
      RecordingDrawContext dc;
      bar.OnPaint(dc);
      EXPECT_EQ(dc.Count(DrawOp::DrawBitmap) + dc.Count(DrawOp::StretchBitmap), 0u) << name;
      // The pane is still painted: a point inside it has the enabled ground colour.
      EXPECT_EQ(dc.FillColorAt({50, 10}), pane().m_crBack[1]);
    }
  }
  // The platform text is no fallback for a bitmap pane.
  EXPECT_EQ(bar.GetPaneText(1), "B");
}

TEST_F(Paint, ProgressPaneWithoutAControlShowsItsGround) {
  // This must come before the style change, because SetStyle creates the control at once.
  window.FailProgressControls(true);
  pane().SetStyle(frame::SPS_PROGRESS);
  RecordingDrawContext dc;
  bar.OnPaint(dc);
  EXPECT_EQ(dc.Count(DrawOp::DrawText), 0u);
  EXPECT_EQ(dc.FillColorAt({50, 10}), pane().m_crBack[1]);
}

TEST_F(Paint, SizeGripSeventeenDiagonals) {
  auto lines = PaintOps(DrawOp::Line);
  // Line i runs from (wd - i, hd) to (wd, hd - i) for i from 1 to 17, and 17 less four gaps leaves
  // 13. The pattern repeats every four: light, gap, dark, dark. So lines[1] is i = 3, and
  // lines[12] is i = 17, light again.
  ASSERT_EQ(lines.size(), 13u);  // i = 2, 6, 10, 14 are gaps
  const int wd = 300, hd = 24;
  EXPECT_EQ(lines[0].point, (Point{wd - 1, hd}));
  EXPECT_EQ(lines[0].point2, (Point{wd, hd - 1}));
  EXPECT_EQ(lines[0].color, kLight);
  EXPECT_EQ(lines[1].point, (Point{wd - 3, hd}));
  EXPECT_EQ(lines[1].color, kDark);
  EXPECT_EQ(lines[2].point, (Point{wd - 4, hd}));
  EXPECT_EQ(lines[2].color, kDark);
  EXPECT_EQ(lines[3].point, (Point{wd - 5, hd}));
  EXPECT_EQ(lines[3].color, kLight);
  EXPECT_EQ(lines[12].point, (Point{wd - 17, hd}));
  EXPECT_EQ(lines[12].color, kLight);
  // A maximised parent gets no grip.
  bar.SetParentZoomedQuery([] { return true; });
  EXPECT_TRUE(PaintOps(DrawOp::Line).empty());
}

TEST_F(Paint, RefreshTimerRunsOnlyWhileAPaneIsAnimated) {
  RecordingDrawContext dc;
  // Neither pane scrolls yet, and painting alone starts no timer.
  bar.OnPaint(dc);
  EXPECT_TRUE(window.Timers().empty());
  EXPECT_EQ(bar.m_nTimerID, 0u);

  // The style change itself starts it; painting is not needed.
  pane().SetStyle(frame::SPS_TEXT | frame::SPS_HSCROLL);
  ASSERT_TRUE(window.HasTimer(20000));
  EXPECT_EQ(window.Timers().at(20000), 100u);
  EXPECT_EQ(bar.m_nTimerID, 20000u);
  pane().SetStyle(frame::SPS_TEXT | frame::SPS_VSCROLL);  // not started twice
  // A layout change checks the timer again. Since it is already running, there is still one.
  window.Resize(300, 24);
  EXPECT_EQ(window.Timers().size(), 1u);

  window.ResetCounters();
  EXPECT_TRUE(window.FireTimer(20000));
  // One tick causes one repaint without erasing the background first.
  EXPECT_EQ(window.InvalidateCount(), 1);
  EXPECT_FALSE(window.LastInvalidateErased());
  bar.OnTimer(123);  // someone else's timer: no repaint
  EXPECT_EQ(window.InvalidateCount(), 1);

  // No animated pane is left, so the timer is stopped and the id cleared.
  pane().SetStyle(frame::SPS_TEXT);
  EXPECT_TRUE(window.Timers().empty());
  EXPECT_EQ(bar.m_nTimerID, 0u);

  // A timer that cannot be started leaves the id at 0, and is tried again
  // at the bar's next change.
  window.FailTimers(true);
  pane().SetStyle(frame::SPS_BITMAP | 0x04000000);
  EXPECT_EQ(bar.m_nTimerID, 0u);
  window.FailTimers(false);
  // The size is the same as before; being told of it is enough for the bar to try the timer again.
  window.Resize(300, 24);
  EXPECT_EQ(bar.m_nTimerID, 20000u);

  // New indicators bring panes without animation.
  const unsigned ids[] = {1, 2};
  bar.SetIndicators(ids, 2);
  EXPECT_TRUE(window.Timers().empty());
  EXPECT_EQ(bar.m_nTimerID, 0u);

  pane().SetStyle(frame::SPS_TEXT | frame::SPS_HSCROLL);
  // The pane is still set to scroll, so here it is the bar's destruction that stops the timer.
  bar.OnDestroy();
  EXPECT_TRUE(window.Timers().empty());
  EXPECT_EQ(bar.m_nTimerID, 0u);
}

// The text moves one pixel a tick, however often the bar is painted.
TEST_F(Paint, CountersAdvanceAtEveryTickAndPaintOnlyReadsThem) {
  pane().SetText("x", "");
  pane().SetStyle(frame::SPS_TEXT | frame::SPS_HSCROLL | frame::SPS_VSCROLL);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(pane().m_nScrollX, 3);
  EXPECT_EQ(pane().m_nScrollY, 3);
  std::vector<Rect> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(PaintOps(DrawOp::DrawText)[0].bounds);
  // Three ticks moved the text from (10, 3) to (7, 0), and four paints in a row find it there.
  EXPECT_EQ(drawn, std::vector<Rect>(4, (Rect{7, 0, 110, 23})));
  EXPECT_EQ(pane().m_nScrollX, 3);
  EXPECT_EQ(pane().m_nScrollY, 3);
  // A pane with nothing to show does not move.
  const unsigned ids[] = {1, 2};
  // Creating the bar again replaces the platform text with an empty one. The timer still runs for
  // the scrolling style, but the tick leaves the counter at 0.
  bar.CreateBar(&window, [](unsigned) -> std::optional<std::string> { return std::string(); }, ids, 2,
                frame::SBPS_NORMAL);
  pane().SetStyle(frame::SPS_TEXT | frame::SPS_HSCROLL);
  Tick();
  EXPECT_EQ(pane().m_nScrollX, 0);
}

// The progress control is moved over its pane when the layout changes, not
// when the bar is painted.
TEST_F(Paint, ProgressControlFollowsTheLayoutWithoutAPaint) {
  pane().SetStyle(frame::SPS_PROGRESS);
  ASSERT_NE(pane().m_pProgress, nullptr);
  EXPECT_EQ(pane().m_pProgress->GetRect(), bar.GetItemRect(1));
  bar.ChangePaneWidth(1, 150);
  EXPECT_EQ(pane().m_pProgress->GetRect(), bar.GetItemRect(1));
  // The pane's left edge at 9, its width of 150 and the 6 pixels added to it: 165.
  EXPECT_EQ(pane().m_pProgress->GetRect().right, 9 + 150 + 6);
  bar.ChangePaneStyle(1, frame::SBPS_STRETCH);
  window.Resize(400, 24);
  EXPECT_EQ(pane().m_pProgress->GetRect(), bar.GetItemRect(1));
  // The stretched pane ends 16 pixels short of the window's right edge, at 384.
  EXPECT_EQ(pane().m_pProgress->GetRect().right, 400 - 16);
  const Rect placed = pane().m_pProgress->GetRect();
  // The client area grows without the bar being told, so its layout still belongs to the width of
  // 400. A paint that placed the control itself would move it here.
  window.SetClientSize(500, 24);  // not yet told: a paint leaves it alone
  RecordingDrawContext dc;
  bar.OnPaint(dc);
  EXPECT_EQ(pane().m_pProgress->GetRect(), placed);
}

// A dark theme's light menu text on the panes' fixed light ground turns
// black; a text that reads well already, and the faint disabled text, stay.
TEST_F(Paint, EnabledTextStaysReadableOnTheFixedGround) {
  // Each row gives the pane's text colour, its ground and the colour expected in the drawing call.
  // Text too close to its ground is drawn black on a light ground and white on a dark one.
  struct Case {
    Color text, back, drawn;
  } cases[] = {
      {Rgb(238, 238, 236), Rgb(236, 233, 216), Rgb(0, 0, 0)},        // dark theme, light ground
      {Rgb(46, 52, 54), Rgb(236, 233, 216), Rgb(46, 52, 54)},        // light theme: unchanged
      {Rgb(0, 0, 0), Rgb(236, 233, 216), Rgb(0, 0, 0)},
      {Rgb(20, 20, 20), Rgb(30, 30, 30), Rgb(255, 255, 255)},        // dark ground: white
  };
  for (const Case& c : cases) {
    pane().m_crText[1] = c.text;
    pane().SetBackColor(c.back, c.back);
    auto texts = PaintOps(DrawOp::DrawText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].textColor, c.drawn) << std::hex << c.text;
    // The replacement is made for the drawing alone. Were it stored, the pane would keep black or
    // white after its ground changed.
    EXPECT_EQ(pane().m_crText[1], c.text);  // what the pane keeps is unchanged
  }
  // The ground is still Rgb(30, 30, 30) from the last row, where the enabled text was replaced.
  // The disabled colour is drawn as it is.
  bar.ChangePaneStyle(1, SBPS_DISABLED);
  pane().m_crText[0] = Rgb(118, 116, 108);
  auto texts = PaintOps(DrawOp::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].textColor, Rgb(118, 116, 108));
}
