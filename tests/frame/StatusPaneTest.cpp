// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "StatusBarFixture.h"
#include "frame/StatusPane.h"
#include "platform/HeadlessDesktop.h"

using namespace tavro::frame;

using namespace tavro;
using namespace tavro::platform;
using tavro::platform::fake::FakeWindow;
using tavro::platform::fake::ScopedFakeDesktop;

namespace {

// The menu colour the tests below expect as a pane's background when they set no system colour
// themselves.
constexpr Color kMenu = 0xD8E9EC;

// Members are destroyed in reverse order, so the bar goes first, while the window that hosts its
// progress controls and the fake desktop are still there. Keep this order when adding members.
struct PaneOnBar : ::testing::Test {
  ScopedFakeDesktop desktop;
  FakeWindow window{200, 22};
  CPaneStatusBar bar;
  void SetUp() override {
    // One pane, with id 1; the tests reach it by its index, GetPane(0).
    const unsigned ids[] = {1};
    ASSERT_TRUE(bar.CreateBar(&window, test::Lookup(), ids, 1, frame::SBPS_NORMAL));
  }
};

}  // namespace

TEST(StatusPane, Defaults) {
  ScopedFakeDesktop desktop;
  // The colours are set before the pane is built because its constructor picks them up. The odd
  // components show that halving truncates: 101 becomes 50 and 51 becomes 25.
  desktop->SetSysColor(SysColor::Menu, Rgb(200, 101, 51));
  desktop->SetSysColor(SysColor::MenuText, Rgb(1, 2, 3));
  frame::CStatusPane pane;
  EXPECT_EQ(pane.m_crBack[0], Rgb(200, 101, 51));
  EXPECT_EQ(pane.m_crBack[1], Rgb(200, 101, 51));
  EXPECT_EQ(pane.m_crText[1], Rgb(1, 2, 3));
  EXPECT_EQ(pane.m_crText[0], Rgb(100, 50, 25));  // each component halved
  EXPECT_EQ(pane.m_dwStyle, frame::SPS_TEXT);
  EXPECT_EQ(pane.m_logFont, HeadlessStockVarFont());
  EXPECT_EQ(pane.m_pProgress, nullptr);
  EXPECT_EQ(pane.GetText(true), "");
  EXPECT_EQ(pane.GetText(false), "");
  EXPECT_EQ(pane.m_nScrollX, 0);
  EXPECT_EQ(pane.m_nScrollY, 0);
}

TEST(StatusPane, TextsAndColoursByEnabledState) {
  ScopedFakeDesktop desktop;
  frame::CStatusPane pane;
  pane.SetText("就绪", "");
  EXPECT_EQ(pane.GetText(true), "就绪");
  EXPECT_EQ(pane.GetText(false), "");
  // The first colour goes to slot 1 (enabled), the second to slot 0 (disabled). With kNoColor as
  // the second, slot 0 still holds the menu colour.
  pane.SetBackColor(Rgb(1, 2, 3), kNoColor);
  EXPECT_EQ(pane.m_crBack[1], Rgb(1, 2, 3));
  EXPECT_EQ(pane.m_crBack[0], kMenu);
  pane.SetBackColor(Rgb(1, 2, 3), Rgb(4, 5, 6));
  EXPECT_EQ(pane.m_crBack[0], Rgb(4, 5, 6));
}

TEST(StatusPane, FontHeightFromPointsAndScreenResolution) {
  ScopedFakeDesktop desktop;
  frame::CStatusPane pane;
  // The size is in tenths of a point, so 95 is 9.5 points. The result is cut to 12, not rounded to
  // 13, and stored as a negative height.
  pane.SetFont(95, "Arial");  // 95 * 96 / 720 = 12.67
  FontDesc expected;
  expected.face = "Arial";
  expected.height = -12;
  EXPECT_EQ(pane.m_logFont, expected);
  // SetFont is called again so that the height is worked out at the new resolution: 95 * 120 / 720
  // = 15.83, cut to 15.
  desktop->SetScreenDpiY(120);  // 15.83
  pane.SetFont(95, "Arial");
  EXPECT_EQ(pane.m_logFont.height, -15);
}

TEST_F(PaneOnBar, ProgressControlLifecycle) {
  frame::CStatusPane& pane = bar.GetPane(0);
  pane.SetStyle(frame::SPS_PROGRESS | frame::SPS_SMOOTH);
  ASSERT_NE(pane.m_pProgress, nullptr);
  // A plain look at a control the pane owns; it dangles once the style drops SPS_PROGRESS further
  // down.
  ProgressControl* first = pane.m_pProgress.get();
  EXPECT_TRUE(first->IsSmooth());
  // Values other than a new control's, so that the position 0 and upper limit 100 checked at the
  // end prove a fresh control and not this one reused.
  first->SetRange(0, 15);
  first->SetPos(7);

  pane.SetStyle(frame::SPS_PROGRESS);  // kept as it is, smooth or not
  EXPECT_EQ(pane.m_pProgress.get(), first);
  EXPECT_TRUE(first->IsSmooth());
  // This counts every control made so far, while ProgressControls() lists those that still exist.
  EXPECT_EQ(window.ProgressControlsCreated(), 1);

  pane.SetStyle(frame::SPS_TEXT);
  EXPECT_EQ(pane.m_pProgress, nullptr);
  EXPECT_TRUE(window.ProgressControls().empty());

  // Smoothness is taken from the style at creation, so this second control is not smooth although
  // the first one was.
  pane.SetStyle(frame::SPS_PROGRESS);
  ASSERT_NE(pane.m_pProgress, nullptr);
  EXPECT_FALSE(pane.m_pProgress->IsSmooth());
  EXPECT_EQ(pane.m_pProgress->GetPos(), 0);
  EXPECT_EQ(pane.m_pProgress->GetUpper(), 100);
  EXPECT_EQ(window.ProgressControls().size(), 1u);
}

TEST_F(PaneOnBar, ProgressControlThatCannotBeMadeIsNotReported) {
  // The style is stored even when the window refuses the control, so SPS_PROGRESS in m_dwStyle
  // does not promise a non-null m_pProgress. Code that draws or sets progress has to check the
  // pointer.
  window.FailProgressControls(true);
  bar.GetPane(0).SetStyle(frame::SPS_PROGRESS);
  EXPECT_EQ(bar.GetPane(0).m_dwStyle, frame::SPS_PROGRESS);
  EXPECT_EQ(bar.GetPane(0).m_pProgress, nullptr);
  EXPECT_TRUE(desktop->MessageBoxes().empty());
}

TEST_F(PaneOnBar, CopiesTakeEverythingButTheControl) {
  frame::CStatusPane& pane = bar.GetPane(0);
  pane.SetStyle(frame::SPS_PROGRESS | frame::SPS_HSCROLL);
  pane.SetText("a", "b");
  // Each field gets its own value, so a copy that skips or swaps fields shows up. Here 1 lands in
  // slot 1 and 2 in slot 0.
  pane.SetBackColor(1, 2);
  pane.m_crText[0] = 3;
  pane.m_crText[1] = 4;
  pane.SetFont(120, "Courier New");
  pane.m_nScrollX = 5;
  pane.m_nScrollY = 6;

  // The copy carries the progress style but a null control, since a control has a single owner.
  frame::CStatusPane copy(pane);
  EXPECT_EQ(copy.m_dwStyle, frame::SPS_PROGRESS | frame::SPS_HSCROLL);
  EXPECT_EQ(copy.m_pProgress, nullptr);
  EXPECT_EQ(copy.GetText(true), "a");
  EXPECT_EQ(copy.GetText(false), "b");
  EXPECT_EQ(copy.m_crBack[0], 2u);
  EXPECT_EQ(copy.m_crBack[1], 1u);
  EXPECT_EQ(copy.m_crText[0], 3u);
  EXPECT_EQ(copy.m_crText[1], 4u);
  EXPECT_EQ(copy.m_logFont, pane.m_logFont);
  EXPECT_EQ(copy.m_nScrollX, 5);
  EXPECT_EQ(copy.m_nScrollY, 6);
  EXPECT_NE(pane.m_pProgress, nullptr);  // the source keeps its own

  // Assigning over a progress pane destroys the target's control.
  frame::CStatusPane plain;
  pane = plain;
  EXPECT_EQ(pane.m_pProgress, nullptr);
  EXPECT_TRUE(window.ProgressControls().empty());
  EXPECT_EQ(pane.m_dwStyle, frame::SPS_TEXT);
}

TEST_F(PaneOnBar, ResetRestoresDefaultsButKeepsTextsAndCounters) {
  frame::CStatusPane& pane = bar.GetPane(0);
  pane.SetStyle(frame::SPS_PROGRESS);
  pane.SetText("x", "y");
  pane.SetBackColor(1, 2);
  pane.SetFont(95, "Arial");
  pane.m_nScrollX = 9;
  // Reset goes back to text style, which destroys the control, and to the default colours and
  // font; the texts and scroll counters set above survive it.
  pane.Reset();
  EXPECT_EQ(pane.m_dwStyle, frame::SPS_TEXT);
  EXPECT_EQ(pane.m_pProgress, nullptr);
  EXPECT_EQ(pane.m_crBack[0], kMenu);
  EXPECT_EQ(pane.m_crBack[1], kMenu);
  EXPECT_EQ(pane.m_logFont, HeadlessStockVarFont());
  EXPECT_EQ(pane.GetText(true), "x");
  EXPECT_EQ(pane.m_nScrollX, 9);
  EXPECT_TRUE(window.ProgressControls().empty());
}

// The platform destroys child windows with their parent: the pane that
// outlives the bar's window only lets go of its control.
TEST(StatusPane, ControlOutlivingItsParentWindowIsReleasedOnce) {
  ScopedFakeDesktop desktop;
  // Held on the heap so that the window can be destroyed before the bar that refers to it.
  auto window = std::make_unique<FakeWindow>(200, 22);
  frame::CPaneStatusBar bar;
  const unsigned ids[] = {1};
  ASSERT_TRUE(bar.CreateBar(window.get(), test::Lookup(), ids, 1, frame::SBPS_NORMAL));
  bar.GetPane(0).SetStyle(frame::SPS_PROGRESS);
  // Kept as a raw pointer to look at the control after its window is gone. The pane still owns the
  // object, so it may be read until the bar is destroyed.
  auto* control = static_cast<fake::FakeProgressControl*>(bar.GetPane(0).m_pProgress.get());
  // The bar is told of the destruction first, then the window goes, as it would on the real
  // platform.
  bar.OnDestroy();
  window.reset();
  EXPECT_FALSE(control->ParentAlive());
  // ~CPaneStatusBar releases the control; ASan reports a second destroy.
}

TEST(StatusPane, ScrollCountersRestartPastTheLimit) {
  ScopedFakeDesktop desktop;
  frame::CStatusPane pane;
  Rect r{10, 0, 110, 10};
  Rect moved = r;
  // The counter goes from 0 to 1 and the left edge moves by its negative: 10 - 1 = 9.
  pane.AdvanceScrollX(moved, 2, -7);
  EXPECT_EQ(moved.left, 9);
  // The rectangle starts afresh before each call because the whole counter is applied, not just
  // the last step.
  moved = r;
  pane.AdvanceScrollX(moved, 2, -7);
  EXPECT_EQ(moved.left, 8);
  moved = r;
  // The counter reaches 3, past the limit of 2, and restarts at -7, which puts the edge at 10 + 7
  // = 17.
  pane.AdvanceScrollX(moved, 2, -7);
  EXPECT_EQ(pane.m_nScrollX, -7);
  EXPECT_EQ(moved.left, 17);
  Rect v{0, 5, 10, 50};
  pane.AdvanceScrollY(v, 0, 1);  // 1 > 0: restarts at 1
  EXPECT_EQ(v.top, 4);
  EXPECT_EQ(v.right, 10);
}
