// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "StatusBarFixture.h"
#include "platform/Keys.h"

using namespace tavro::frame;

using namespace tavro;
using namespace tavro::platform;
using tavro::platform::fake::FakeWindow;
using tavro::platform::fake::ScopedFakeDesktop;

// Exercises the structure and life cycle of CPaneStatusBar on a fake window: panes are made from a
// list of ids and a string lookup, then their ids, styles, widths and rectangles are read back.
// Tests of creation and destruction build the bar by hand to control the window and the ids; the
// others start from the three panes of FrameBar. The fake desktop records message boxes, and the
// fake window records timers and owner messages, so effects outside the bar can be checked too.
TEST(PaneStatusBar, CreateBarInstallsIndicatorsAndFirstPaneStyle) {
  ScopedFakeDesktop desktop;
  FakeWindow window(400, 22);
  frame::CPaneStatusBar bar;
  ASSERT_TRUE(bar.CreateBar(&window, test::Lookup(), test::kFrameIndicators, 3, frame::SBPS_STRETCH));
  ASSERT_EQ(bar.GetPaneCount(), 3);
  EXPECT_EQ(bar.GetPaneStyle(0), frame::SBPS_STRETCH);
  EXPECT_EQ(bar.GetPaneStyle(1), frame::SBPS_NORMAL);
  EXPECT_EQ(bar.GetPaneText(0), "就绪");
  EXPECT_EQ(bar.GetPaneText(1), "进度条");
  EXPECT_EQ(bar.GetPaneText(2), "通信状态");
  frame::StatusPaneInfo info;
  ASSERT_TRUE(bar.GetPaneInfo(1, info));
  EXPECT_EQ(info.id, 61205u);
  // Three characters at 7 pixels each. The width counts characters, not the nine UTF-8 bytes they
  // take.
  EXPECT_EQ(info.width, 3 * 7);  // sized to its text
  EXPECT_TRUE(desktop->MessageBoxes().empty());
}

TEST(PaneStatusBar, CreateBarFailures) {
  struct Case { bool window; unsigned ids[2]; };
  // The first case passes a null window with ids that have strings; the second has a window, but
  // no string exists for id 99. Either way exactly one message box appears.
  for (Case c : {Case{false, {1, 2}}, Case{true, {1, 99}}}) {
    ScopedFakeDesktop desktop;
    FakeWindow window(400, 22);
    frame::CPaneStatusBar bar;
    EXPECT_FALSE(bar.CreateBar(c.window ? &window : nullptr, test::Lookup(), c.ids, 2, frame::SBPS_STRETCH));
    ASSERT_EQ(desktop->MessageBoxes().size(), 1u);
    EXPECT_EQ(desktop->MessageBoxes()[0].text, "Unable to create Statusbar.");
    EXPECT_EQ(desktop->MessageBoxes()[0].caption, "tavro");
    EXPECT_EQ(desktop->MessageBoxes()[0].style, box::Ok);
    // Without a window nothing is installed; a missing string still
    // leaves the panes made. The first-pane style is not applied.
    EXPECT_EQ(bar.GetPaneCount(), c.window ? 2 : 0);
    EXPECT_EQ(bar.GetPaneStyle(0), frame::SBPS_NORMAL);
  }
}

TEST(PaneStatusBar, SetIndicatorsResetsEveryPane) {
  test::FrameBar f;
  // Makes sure there is a control to lose; otherwise the null check below would prove nothing.
  ASSERT_NE(f.bar.GetPane(1).m_pProgress, nullptr);
  f.bar.GetPane(0).SetText("成功", "");
  const unsigned two[] = {1, 2};
  EXPECT_TRUE(f.bar.SetIndicators(two, 2));
  ASSERT_EQ(f.bar.GetPaneCount(), 2);
  // A default-made pane is the yardstick for colours and font, so the test holds whatever the
  // defaults are.
  const CStatusPane fresh;
  for (int i = 0; i < 2; ++i) {
    const CStatusPane& p = f.bar.GetPane(i);
    EXPECT_EQ(p.m_dwStyle, frame::SPS_TEXT);
    EXPECT_EQ(p.m_pProgress, nullptr);
    EXPECT_EQ(p.GetText(true), "");
    EXPECT_EQ(p.m_crBack[1], fresh.m_crBack[1]);
    EXPECT_EQ(p.m_logFont, fresh.m_logFont);
  }
  // The control must be gone from the window as well as from the pane, or it would stay on screen
  // over the new panes.
  EXPECT_TRUE(f.window.ProgressControls().empty());
  EXPECT_EQ(f.bar.GetPaneText(1), "B");
  // A missing string fails, but the panes are still made.
  const unsigned bad[] = {1, 2, 77, 1};
  EXPECT_FALSE(f.bar.SetIndicators(bad, 4));
  EXPECT_EQ(f.bar.GetPaneCount(), 4);
}

// Both change calls return the value they replace, which lets a caller restore it later. Changing
// one property must leave the id and the other property of that pane alone.
TEST(PaneStatusBar, ChangeStyleAndWidthKeepTheRest) {
  test::FrameBar f;
  EXPECT_EQ(f.bar.ChangePaneStyle(2, frame::SBPS_POPOUT), frame::SBPS_NORMAL);
  EXPECT_EQ(f.bar.ChangePaneStyle(2, frame::SBPS_NORMAL), frame::SBPS_POPOUT);
  EXPECT_EQ(f.bar.ChangePaneWidth(2, 90), 80);
  frame::StatusPaneInfo info;
  ASSERT_TRUE(f.bar.GetPaneInfo(2, info));
  EXPECT_EQ(info.id, 61206u);
  EXPECT_EQ(info.style, frame::SBPS_NORMAL);
  EXPECT_EQ(info.width, 90);
  // The frame's set-up gives widths to panes 0 and 2 only, so pane 1 still has the 21 pixels of
  // its text.
  EXPECT_EQ(f.bar.ChangePaneWidth(1, 5), 21);
  ASSERT_TRUE(f.bar.GetPaneInfo(1, info));
  EXPECT_EQ(info.style, frame::SBPS_STRETCH);
}

// Pane 0 is 60 + 6 = 66 wide. Pane 2 is 80 + 6 = 86 and ends at 400 - 16 = 384, so it starts at
// 298. The stretch pane lies between them, less a gap of 2 at either side: 68 to 296.
TEST(PaneStatusBar, LayoutGivesTheStretchPaneTheRest) {
  test::FrameBar f;
  // Pane widths plus 3 pixels a side, 2 between panes, grip room at the right.
  EXPECT_EQ(f.bar.GetItemRect(0), (Rect{0, 2, 66, 22}));
  EXPECT_EQ(f.bar.GetItemRect(2), (Rect{400 - 16 - 86, 2, 400 - 16, 22}));
  EXPECT_EQ(f.bar.GetItemRect(1), (Rect{68, 2, 400 - 16 - 86 - 2, 22}));
  // The 200 extra pixels go to the stretch pane: pane 2 moves with the right edge and pane 0 stays
  // put.
  f.window.SetClientSize(600, 22);
  EXPECT_EQ(f.bar.GetItemRect(2).right, 600 - 16);
  EXPECT_EQ(f.bar.GetItemRect(0), (Rect{0, 2, 66, 22}));
}

// Positions are passed on as they come, even x = -3 outside the bar, and the messages keep their
// order.
TEST(PaneStatusBar, MouseMessagesGoToTheOwnerWithBarPositions) {
  test::FrameBar f;
  f.bar.OnLButtonDown(mouse::LeftButton, {5, 7});
  f.bar.OnMouseMove(0, {-3, 12});
  f.bar.OnMouseMessage(MouseMessage::MiddleDoubleClick, mouse::MiddleButton | mouse::ShiftDown, {300, 1});
  f.bar.OnRButtonUp(0, {1, 2});
  const std::vector<OwnerMouseEvent> expected = {
      {MouseMessage::LeftDown, mouse::LeftButton, {5, 7}},
      {MouseMessage::Move, 0, {-3, 12}},
      {MouseMessage::MiddleDoubleClick, mouse::MiddleButton | mouse::ShiftDown, {300, 1}},
      {MouseMessage::RightUp, 0, {1, 2}},
  };
  EXPECT_EQ(f.window.OwnerMessages(), expected);
}

TEST(PaneStatusBar, AfterItsWindowIsDestroyedNothingReachesIt) {
  ScopedFakeDesktop desktop;
  // Held by pointer so that the window can be destroyed while the bar lives on.
  auto window = std::make_unique<FakeWindow>(400, 22);
  frame::CPaneStatusBar bar;
  window->Attach(&bar);
  ASSERT_TRUE(bar.CreateBar(window.get(), test::Lookup(), test::kFrameIndicators, 3, frame::SBPS_STRETCH));
  test::SetUpLikeTheFrame(bar);
  // A scrolling pane makes the next paint start the refresh timer; without one, OnDestroy would
  // have no timer to stop.
  bar.GetPane(0).SetStyle(frame::SPS_TEXT | frame::SPS_HSCROLL);
  window->Paint();
  ASSERT_TRUE(window->HasTimer(20000));
  // Called while the window still exists, because stopping the timer needs it. Afterwards the bar
  // has let go of its window pointer.
  bar.OnDestroy();
  EXPECT_FALSE(window->HasTimer(20000));
  window.reset();
  // A late notification or mouse message must not touch the gone window.
  bar.GetPane(0).SetText("成功", "");
  bar.InvalidateBar();
  bar.OnLButtonDown(0, {1, 1});
  bar.OnTimer(20000);
  EXPECT_EQ(bar.GetWindow(), nullptr);
}
