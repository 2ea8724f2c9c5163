// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every Window backend must do alike, checked through the interface
// alone: the fake backend headless (tests/platform), the wx one under Xvfb
// (tests/wx). A backend's test file defines a fixture deriving from
// WindowContract and expands TAVRO_WINDOW_CONTRACT_TESTS(Fixture).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/Control.h"
#include "platform/Keys.h"
#include "platform/Window.h"

namespace tavro::test {

// Counts what the backend delivers to the control.
class ContractHandler : public platform::ControlHandler {
 public:
  // The context goes unused because the contract asks when a paint comes, not what it draws. The
  // count only grows, so a test remembers it and waits for a larger value, which tolerates extra
  // paints from the backend.
  void OnPaint(platform::DrawContext&) override { ++paints; }
  // Focus may arrive as a later event, so CaptureAndFocus waits for this count together with
  // HasFocus(). A backend that changes its own state without telling the control fails there.
  void OnSetFocus() override { ++focusGained; }
  // operator[] creates an unknown id with zero before the increment, so the first tick of timer 7
  // gives timers[7] == 1. Counting ids apart lets the ticks of one timer measure the silence of
  // another.
  void OnTimer(unsigned id) override { ++timers[id]; }

  // The repaint test waits until this is above zero before it takes its starting value; a first
  // paint still due from showing the window could otherwise pass for the one that RepaintNow() has
  // to make.
  int paints = 0;
  // The focus test asks for more than zero and not for a rise, so a gain delivered before its
  // SetFocus() call counts as well.
  int focusGained = 0;
  // Reading an id that has not fired yet inserts it with zero, so a predicate may ask for
  // timers[7] before the first tick.
  std::map<unsigned, int> timers;
};

// Declares no tests itself: a derived fixture supplies the window, the owner hook and the event
// pump, and the macro below adds the cases. The window from Services() must be the one whose
// events reach handler and whose forwarded mouse events reach the hook. The predicates read
// handler without a lock, so RunUntil() has to deliver events on the thread that runs the test. It
// must also let time pass between its looks at pred, since the timer test waits for repeated
// ticks.
class WindowContract : public ::testing::Test {
 protected:
  // The window under test, shown, 200 x 150, attached to handler, with no
  // scroll bars and no border.
  virtual platform::Window& Services() = 0;
  // The mouse test installs a hook that captures a local vector by reference, so it must not be
  // called once the test body has ended. That test compares right after ForwardMouseToOwner()
  // without RunUntil(), so the event has to reach the hook before that call returns.
  virtual void SetOwnerHook(std::function<void(const platform::OwnerMouseEvent&)> hook) = 0;
  // Lets the backend deliver what is due (events, paints, timers) until pred
  // holds; false after a generous limit.
  virtual bool RunUntil(const std::function<bool()>& pred) = 0;

  // As a base class member it is destroyed after the members of the derived fixture, so a window
  // owned there is gone before the handler it was attached to.
  ContractHandler handler;
};

}  // namespace tavro::test

// A macro because TEST_F needs the concrete fixture's name. Expand it where platform names
// tavro::platform, and put no line comments inside: the backslash would carry them over the
// following lines. The rectangle {10, 20, 110, 80} must give a client area of 100 x 60 since the
// window has no border. Timer 8 runs with the interval of the stopped timer 7, so its three ticks
// leave time for a stray tick of 7 to show. With the range 0 to 10, position 15 becomes 10, -3
// becomes 0, and steps of 4 and 100 from there give 4 and 10.
#define TAVRO_WINDOW_CONTRACT_TESTS(Fixture)                                                   \
  TEST_F(Fixture, WindowRectClientRectAndScreenOffset) {                                       \
    platform::Window& w = Services();                                                          \
    w.SetWindowRect({10, 20, 110, 80});                                                        \
    EXPECT_EQ(w.GetWindowRect(), (platform::Rect{10, 20, 110, 80}));                           \
    ASSERT_TRUE(RunUntil([&] { return w.GetClientRect() == platform::Rect{0, 0, 100, 60}; })); \
    const platform::Point origin = w.ClientToScreen({0, 0});                                   \
    const platform::Point p = w.ClientToScreen({5, 7});                                        \
    EXPECT_EQ(p.x - origin.x, 5);                                                              \
    EXPECT_EQ(p.y - origin.y, 7);                                                              \
  }                                                                                            \
  TEST_F(Fixture, InvalidatePaintsLaterAndRepaintNowPaintsBeforeReturning) {                   \
    platform::Window& w = Services();                                                          \
    ASSERT_TRUE(RunUntil([&] { return handler.paints > 0; }));                                 \
    const int before = handler.paints;                                                         \
    w.RepaintNow();                                                                            \
    EXPECT_GT(handler.paints, before);                                                         \
    const int afterRepaint = handler.paints;                                                   \
    w.Invalidate(false);                                                                       \
    EXPECT_TRUE(RunUntil([&] { return handler.paints > afterRepaint; }));                      \
  }                                                                                            \
  TEST_F(Fixture, TimersFireUntilStopped) {                                                    \
    platform::Window& w = Services();                                                          \
    ASSERT_TRUE(w.StartTimer(7, 10));                                                          \
    ASSERT_TRUE(RunUntil([&] { return handler.timers[7] >= 2; }));                             \
    w.StopTimer(7);                                                                            \
    const int fired = handler.timers[7];                                                       \
    ASSERT_TRUE(w.StartTimer(8, 10));                                                          \
    ASSERT_TRUE(RunUntil([&] { return handler.timers[8] >= 3; }));                             \
    w.StopTimer(8);                                                                            \
    EXPECT_EQ(handler.timers[7], fired);                                                       \
  }                                                                                            \
  TEST_F(Fixture, CaptureAndFocus) {                                                           \
    platform::Window& w = Services();                                                          \
    w.SetCapture();                                                                            \
    EXPECT_TRUE(w.HasCapture());                                                               \
    w.ReleaseCapture();                                                                        \
    EXPECT_FALSE(w.HasCapture());                                                              \
    w.SetFocus();                                                                              \
    EXPECT_TRUE(RunUntil([&] { return w.HasFocus() && handler.focusGained > 0; }));            \
    EXPECT_FALSE(w.IsKeyDown(platform::key::Shift));                                           \
    EXPECT_FALSE(w.IsKeyDown(platform::key::Control));                                         \
  }                                                                                            \
  TEST_F(Fixture, MeasuringContextMeasuresText) {                                              \
    auto dc = Services().MeasuringContext();                                                   \
    ASSERT_NE(dc, nullptr);                                                                    \
    dc->SelectFont({"Courier New", -16});                                                      \
    const platform::Size one = dc->GetTextExtent("W");                                         \
    const platform::Size four = dc->GetTextExtent("WWWW");                                     \
    EXPECT_GT(one.cx, 0);                                                                      \
    EXPECT_GT(one.cy, 0);                                                                      \
    EXPECT_GT(four.cx, one.cx);                                                                \
    EXPECT_EQ(four.cy, one.cy);                                                                \
    EXPECT_EQ(dc->GetTextExtent("").cx, 0);                                                    \
  }                                                                                            \
  TEST_F(Fixture, ProgressControlClampsToItsRangeAndMoves) {                                   \
    auto bar = Services().CreateProgressControl(true);                                         \
    ASSERT_NE(bar, nullptr);                                                                   \
    EXPECT_TRUE(bar->IsSmooth());                                                              \
    bar->SetRange(0, 10);                                                                      \
    EXPECT_EQ(bar->GetLower(), 0);                                                             \
    EXPECT_EQ(bar->GetUpper(), 10);                                                            \
    bar->SetPos(15);                                                                           \
    EXPECT_EQ(bar->GetPos(), 10);                                                              \
    bar->SetPos(-3);                                                                           \
    EXPECT_EQ(bar->GetPos(), 0);                                                               \
    bar->DeltaPos(4);                                                                          \
    EXPECT_EQ(bar->GetPos(), 4);                                                               \
    bar->DeltaPos(100);                                                                        \
    EXPECT_EQ(bar->GetPos(), 10);                                                              \
    bar->Move({1, 2, 51, 12});                                                                 \
    EXPECT_EQ(bar->GetRect(), (platform::Rect{1, 2, 51, 12}));                                 \
    EXPECT_FALSE(Services().CreateProgressControl(false)->IsSmooth());                         \
  }                                                                                            \
  TEST_F(Fixture, MouseEventsReachTheOwnerAsGiven) {                                           \
    std::vector<platform::OwnerMouseEvent> got;                                                \
    SetOwnerHook([&](const platform::OwnerMouseEvent& e) { got.push_back(e); });               \
    const platform::OwnerMouseEvent e{platform::MouseMessage::RightUp,                         \
                                      platform::mouse::ShiftDown, {-3, 9}};                    \
    Services().ForwardMouseToOwner(e);                                                         \
    EXPECT_EQ(got, (std::vector<platform::OwnerMouseEvent>{e}));                               \
  }
