// SPDX-License-Identifier: GPL-3.0-or-later
// What needs the real pointer and keyboard: drag detection, popup menus, the
// paint reaching the screen. The other hand on the mouse is xdotool, run from
// a helper thread while this thread is inside the call under test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "WxTestUtil.h"
#include "platform/Desktop.h"
#include "platform/wx/WxControlHost.h"
#include "platform/wx/WxDesktop.h"
#include "support/WxTestSupport.h"

using namespace tavro::platform;
using namespace tavro::platform::wx;
using namespace std::chrono_literals;

namespace {

// Runs the host against real input and the real screen. The simulator moves and presses the
// pointer from the test's own thread, but DetectDrag and ShowPopupMenu do not return until the
// user acts, so a helper thread sends that input through xdotool after a short delay. Tests that
// need xdotool are skipped when the shell cannot find it. The tests at the end use no host: they
// check how message box styles and answers are translated, and that the installed desktop gives
// usable values.
bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

class Interaction : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, wxS("interaction"), wxPoint(0, 0), wxSize(300, 240));
    host = new WxControlHost(frame, wxID_ANY, &handler, wxPoint(0, 0), wxSize(200, 150));
    frame->Show();
    frame->Raise();
    host->SetFocus();
    PumpUntil([&] { return host->IsShownOnScreen() && handler.paints > 0; }, 3000);
  }
  void TearDown() override {
    // A drag test can end with the left button still down, which would spoil the next test.
    wxUIActionSimulator().MouseUp();
    frame->Destroy();
    PumpUntil([] { return false; }, 20);
  }
  // Presses the left button at a client point of the host; the screen point.
  Point PressAt(int x, int y) {
    const wxPoint sp = host->ClientToScreen(wxPoint(x, y));
    wxUIActionSimulator sim;
    sim.MouseMove(sp);
    sim.MouseDown();
    // The press travels through the window system, so the call under test must wait until the
    // toolkit reports the button as down.
    PumpUntil([] { return wxGetMouseState().LeftIsDown(); }, 2000);
    return {sp.x, sp.y};
  }
  // Presses at (50, 50) in the host, then lets the command act while DetectDrag is waiting. The
  // 100 ms pause gives DetectDrag time to start, and the thread is joined before cmd goes out of
  // use.
  bool DragWith(const char* cmd) {
    const Point p = PressAt(50, 50);
    std::thread t([cmd] {
      std::this_thread::sleep_for(100ms);
      std::system(cmd);
    });
    const bool drag = host->Services().DetectDrag(p);
    t.join();
    return drag;
  }

  wxtest::RecordingHandler handler;
  wxFrame* frame = nullptr;
  WxControlHost* host = nullptr;
};

}  // namespace

TEST_F(Interaction, DragDetectSeesTheDrag) {
  if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
  EXPECT_TRUE(DragWith("xdotool mousemove_relative -- 30 0"));
}

TEST_F(Interaction, DragDetectSeesAClick) {
  if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
  // One pixel each way and then a release: too little movement for a drag, so the release decides.
  EXPECT_FALSE(DragWith("xdotool mousemove_relative -- 1 1 mouseup 1"));
}

TEST_F(Interaction, DragDetectWithoutAPressedButtonIsNoDrag) {
  const wxPoint sp = host->ClientToScreen(wxPoint(10, 10));
  // There is no helper thread here, so the call has to return by itself when no button is down.
  EXPECT_FALSE(host->Services().DetectDrag({sp.x, sp.y}));
}

TEST_F(Interaction, PopupMenuReturnsTheProgramsIdAndSkipsGreyedItems) {
  if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
  std::atomic<bool> returned{false};
  std::thread keys([&] {
    std::this_thread::sleep_for(400ms);
    std::system("xdotool key Down Return");
    // Waits at most 40 times 50 ms, two seconds, for the menu to close. ShowPopupMenu blocks the
    // test's thread, so only this thread can get it out of a menu that stays open.
    for (int i = 0; i < 40 && !returned; ++i) std::this_thread::sleep_for(50ms);
    if (!returned) std::system("xdotool key Escape");  // never leave the menu open
  });
  const wxPoint sp = host->ClientToScreen(wxPoint(20, 20));
  // The two flags of an item are separator and enabled. Undo is greyed and the second entry is a
  // separator, so a single Down has to land on Copy.
  const int id = host->Services().ShowPopupMenu(
      {{57643, "&Undo", false, false}, {0, "", true, true}, {57634, "&Copy", false, true}},
      {sp.x, sp.y});
  // Must be set before the join, or the helper would wait out its two seconds and send Escape to
  // whatever has the focus.
  returned = true;
  keys.join();
  EXPECT_EQ(id, 57634);  // beyond 16 bits, and the greyed Undo was passed over
}

TEST_F(Interaction, PaintReachesTheScreen) {
  if (wxDisplayDepth() < 24) GTEST_SKIP() << "needs a true-colour screen";
  handler.fill = Rgb(200, 30, 60);
  host->Services().RepaintNow();
  PumpUntil([] { return false; }, 50);
  const wxPoint sp = host->ClientToScreen(wxPoint(0, 0));
  wxBitmap shot(40, 40, 24);
  {
    // The inner block ends the memory DC's hold on the bitmap, because PixelOf selects it into a
    // DC of its own and a bitmap can be in only one at a time.
    wxMemoryDC mdc(shot);
    wxScreenDC screen;
    mdc.Blit(0, 0, 40, 40, &screen, sp.x, sp.y);
  }
  EXPECT_EQ(wxtest::PixelOf(shot, 20, 20), Rgb(200, 30, 60));
}

TEST_F(Interaction, ContextMenuFromTheMouseAndTheKeyboard) {
  if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
  ASSERT_TRUE(PumpUntil([&] { return host->HasFocus(); }, 3000));
  const wxPoint sp = host->ClientToScreen(wxPoint(30, 40));
  wxUIActionSimulator sim;
  sim.MouseMove(sp);
  sim.MouseClick(wxMOUSE_BTN_RIGHT);
  ASSERT_TRUE(PumpUntil([&] { return handler.Of(wxtest::Event::Menu).size() == 1; }, 3000));
  // The menu call gets screen coordinates while the button call below gets client ones, for the
  // same click.
  EXPECT_EQ(handler.Of(wxtest::Event::Menu)[0].p, (Point{sp.x, sp.y}));
  ASSERT_FALSE(handler.Of(wxtest::Event::RDown).empty());
  EXPECT_EQ(handler.Of(wxtest::Event::RDown)[0].p, (Point{30, 40}));
  std::system("xdotool key shift+F10");
  ASSERT_TRUE(PumpUntil([&] { return handler.Of(wxtest::Event::Menu).size() == 2; }, 3000));
  // A menu asked for from the keyboard has no pointer position, and (-1, -1) says so, as on
  // Windows.
  EXPECT_EQ(handler.Of(wxtest::Event::Menu)[1].p, (Point{-1, -1}));
}

TEST(WxDesktop, MessageBoxStylesAndAnswers) {
  EXPECT_EQ(ToWxMessageStyle(box::Ok), wxOK);
  EXPECT_EQ(ToWxMessageStyle(box::YesNo | box::IconQuestion), wxYES_NO | wxICON_QUESTION);
  EXPECT_EQ(ToWxMessageStyle(box::OkCancel | box::IconWarning), wxOK | wxCANCEL | wxICON_WARNING);
  // An icon without any button style still gets an OK button.
  EXPECT_EQ(ToWxMessageStyle(box::IconError), wxOK | wxICON_ERROR);
  EXPECT_EQ(ToWxMessageStyle(box::IconInformation), wxOK | wxICON_INFORMATION);
  EXPECT_EQ(FromWxAnswer(wxYES), box::YesChosen);
  EXPECT_EQ(FromWxAnswer(wxNO), box::NoChosen);
  EXPECT_EQ(FromWxAnswer(wxCANCEL), box::CancelChosen);
  EXPECT_EQ(FromWxAnswer(wxOK), box::OkChosen);
}

TEST(WxDesktop, InstalledWithTheToolkitsValues) {
  Desktop& d = CurrentDesktop();
  // Nothing in this test installs a desktop, so it must already be in place once the toolkit has
  // been started.
  ASSERT_NE(dynamic_cast<WxDesktop*>(&d), nullptr);
  EXPECT_NE(d.SystemColor(SysColor::Window), d.SystemColor(SysColor::WindowText));
  const FontDesc f = d.GuiFont();
  EXPECT_FALSE(f.face.empty());
  // A negative height follows the Windows convention: the size of the characters and not of the
  // whole line cell.
  EXPECT_LT(f.height, 0);
  EXPECT_GT(d.ScreenDpiY(), 0);
}
