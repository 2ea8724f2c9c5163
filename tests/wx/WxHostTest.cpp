// SPDX-License-Identifier: GPL-3.0-or-later
// The host window turns toolkit events into the control's Windows-style
// calls, paints off-screen, and draws the caret itself.
#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "WxTestUtil.h"
#include "platform/Keys.h"
#include "platform/wx/WxControlHost.h"
#include "platform/wx/WxProgressControl.h"
#include "support/WxTestSupport.h"

using namespace tavro::platform;
using namespace tavro::platform::wx;
using wxtest::Event;
using wxtest::PixelOf;

namespace {

// Checks a WxControlHost in both directions: toolkit events given to its adapter must reach the
// RecordingHandler as recorded calls, and calls on Services() must show up in the image, scroll
// bars, timers or child windows. Many tests hand a made-up event straight to the adapter, so
// nothing depends on the window system delivering it. The others run the event loop through
// PumpUntil until a condition holds or the time is up. Each fixture test gets its own frame, host
// and handler, and must leave a live frame behind because TearDown destroys it. The tests without
// the fixture cover key translation and an adapter on a plain window.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, wxS("host"), wxPoint(0, 0), wxSize(300, 240));
    // The host is a child of the frame and goes with it, but it only borrows the handler, which
    // must stay alive as long as the host can still call it.
    host = new WxControlHost(frame, wxID_ANY, &handler, wxPoint(0, 0), wxSize(200, 150),
                             WxControlHost::kVScroll | WxControlHost::kScrollAlwaysShown);
    frame->Show();
    frame->Raise();
    host->SetFocus();
    // The result is ignored here, so a test that cannot work without the focus has to assert
    // Focused() itself.
    PumpUntil([&] { return host->HasFocus() && handler.paints > 0; }, 3000);
  }
  void TearDown() override {
    frame->Destroy();
    // Destroying a top-level window is deferred to the event loop. The predicate is never true, so
    // this simply pumps for 20 ms and lets the frame go while the handler member still exists.
    PumpUntil([] { return false; }, 20);
  }
  bool Focused() { return PumpUntil([&] { return host->HasFocus(); }, 3000); }

  wxtest::RecordingHandler handler;
  wxFrame* frame = nullptr;
  WxControlHost* host = nullptr;
};

// Sets key code and character separately, since the translation has to cope with events where they
// differ, such as an arrow key with no character at all.
wxKeyEvent KeyEvent(wxEventType type, int code, bool ctrl = false, bool shift = false,
                    wxChar uni = 0) {
  wxKeyEvent e(type);
  e.m_keyCode = code;
  e.m_uniChar = uni;
  e.SetControlDown(ctrl);
  e.SetShiftDown(shift);
  return e;
}

}  // namespace

TEST(KeyTranslation, WxKeysToVirtualKeys) {
  // Both Enter keys share one virtual key, as do the plain and the keypad Left. The last row shows
  // that a key without a mapping gives 0.
  const std::pair<int, int> table[] = {
      {WXK_LEFT, key::Left},       {WXK_UP, key::Up},         {WXK_RIGHT, key::Right},
      {WXK_DOWN, key::Down},       {WXK_PAGEUP, key::PageUp},  {WXK_PAGEDOWN, key::PageDown},
      {WXK_HOME, key::Home},       {WXK_END, key::End},       {WXK_INSERT, key::Insert},
      {WXK_DELETE, key::Delete},   {WXK_TAB, key::Tab},       {WXK_BACK, key::Backspace},
      {WXK_RETURN, key::Enter},   {WXK_NUMPAD_ENTER, key::Enter}, {WXK_ESCAPE, key::Escape},
      {WXK_F1, key::F1},           {WXK_F6, key::F6},         {WXK_F12, key::F12},
      {'A', 'A'},                {'7', '7'},              {WXK_SHIFT, key::Shift},
      {WXK_CONTROL, key::Control}, {WXK_NUMPAD_LEFT, key::Left}, {WXK_SCROLL, 0}};
  for (auto [wx, vk] : table) EXPECT_EQ(ToVirtualKey(wx), vk) << wx;
}

TEST(KeyTranslation, CharCodesAsWindowsSendsThem) {
  EXPECT_EQ(ToCharCode(KeyEvent(wxEVT_CHAR, 'a', false, false, 'a')), 'a');
  EXPECT_EQ(ToCharCode(KeyEvent(wxEVT_CHAR, 'a', true, false, 'a')), 1);  // Ctrl+A
  // Control turns a letter into its place in the alphabet whatever its case: Z is the 26th letter,
  // and Shift changes nothing.
  EXPECT_EQ(ToCharCode(KeyEvent(wxEVT_CHAR, 'Z', true, true, 'Z')), 26);
  EXPECT_EQ(ToCharCode(KeyEvent(wxEVT_CHAR, WXK_RETURN, false, false, WXK_RETURN)), 13);
  EXPECT_EQ(ToCharCode(KeyEvent(wxEVT_CHAR, WXK_LEFT, false, false, WXK_NONE)), -1);
  // Delete carries a character code in wx, unlike Left above, yet it must give -1 as well: Windows
  // sends no character for it.
  EXPECT_EQ(ToCharCode(KeyEvent(wxEVT_CHAR, WXK_DELETE, false, false, WXK_DELETE)), -1);
}

TEST_F(HostTest, UnhandledKeyDownIsSkippedSoTheCharFollows) {
  handler.keysTaken = {key::Left};
  wxKeyEvent left = KeyEvent(wxEVT_KEY_DOWN, WXK_LEFT);
  host->Adapter().HandleKeyDown(left);
  EXPECT_FALSE(left.GetSkipped());  // taken: no char event
  wxKeyEvent a = KeyEvent(wxEVT_KEY_DOWN, 'A', false, false, 'A');
  host->Adapter().HandleKeyDown(a);
  // A skipped key-down lets wx go on to produce the char event, so skipping every key would make
  // Left act twice and skipping none would stop typing.
  EXPECT_TRUE(a.GetSkipped());
  ASSERT_EQ(handler.Of(Event::KeyDown).size(), 2u);
  EXPECT_EQ(handler.Of(Event::KeyDown)[1].a, 'A');
}

TEST_F(HostTest, RealKeystrokesReachKeyDownAndChar) {
  ASSERT_TRUE(Focused());
  handler.events.clear();
  wxUIActionSimulator sim;
  sim.Char('b');
  sim.Char(WXK_RIGHT);
  sim.Char('c', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return handler.Of(Event::Char).size() >= 2; }, 3000));
  // A best-effort wait for late key-downs: the result is dropped, so fewer than five only costs
  // half a second. The checks below search for keys instead of comparing the whole list, because
  // Control adds key-downs of its own.
  PumpUntil([&] { return handler.Of(Event::KeyDown).size() >= 5; }, 500);
  std::vector<int> chars, keys;
  for (const auto& e : handler.Of(Event::Char)) chars.push_back(e.a);
  for (const auto& e : handler.Of(Event::KeyDown)) keys.push_back(e.a);
  // Ctrl+C arrives as 3, C being the third letter.
  EXPECT_EQ(chars, (std::vector<int>{'b', 3}));  // Right makes no character
  EXPECT_NE(std::find(keys.begin(), keys.end(), 'B'), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), key::Right), keys.end());
}

TEST_F(HostTest, ModifierStateOfTheEventBeingHandled) {
  // Asks for the modifiers from inside the key-down call. Both flags start as the opposite of what
  // is expected, so the test also fails if OnKeyDown is never reached.
  struct ShiftProbe : wxtest::RecordingHandler {
    Window* w = nullptr;
    bool shift = false, ctrl = true;
    bool OnKeyDown(int, unsigned, unsigned) override {
      shift = w->IsKeyDown(key::Shift);
      ctrl = w->IsKeyDown(key::Control);
      return true;
    }
  } probe;
  probe.w = &host->Services();
  host->SetHandler(&probe);
  // Shift is set only in this event and no real key is held, so the answer must come from the
  // event and not from the keyboard.
  wxKeyEvent e = KeyEvent(wxEVT_KEY_DOWN, WXK_DOWN, false, true);
  host->Adapter().HandleKeyDown(e);
  // The probe is a local and dies before the frame does, so the host must be given the fixture's
  // handler again first.
  host->SetHandler(&handler);
  EXPECT_TRUE(probe.shift);
  EXPECT_FALSE(probe.ctrl);
}

TEST_F(HostTest, PaintGoesThroughTheOffscreenImage) {
  handler.fill = Rgb(10, 200, 30);
  host->Services().RepaintNow();
  host->Adapter().PaintFrame();
  const wxBitmap& frameImage = host->Adapter().LastFrame();
  ASSERT_TRUE(frameImage.IsOk());
  // The image has the size of the client area, which leaves out the scroll bar that is always
  // shown.
  EXPECT_EQ(frameImage.GetWidth(), host->GetClientSize().x);
  EXPECT_EQ(PixelOf(frameImage, 5, 5), Rgb(10, 200, 30));
}

TEST_F(HostTest, CaretIsAnInvertedBlockOnlyWhileShownAndFocused) {
  ASSERT_TRUE(Focused());
  Window& w = host->Services();
  // With its corner at (14, 14), a 7 by 14 caret covers x 14 to 20 and y 14 to 27. The checks
  // below therefore take (14, 14) and (20, 27) as inside, and (21, 14) and (14, 28) as just
  // outside.
  w.CreateCaret(7, 14);
  w.SetCaretPos(14, 14);
  host->Adapter().PaintFrame();
  EXPECT_EQ(PixelOf(host->Adapter().LastFrame(), 15, 15), 0xFFFFFFu);  // created hidden
  w.ShowCaret();
  host->Adapter().PaintFrame();
  const wxBitmap& img = host->Adapter().LastFrame();
  EXPECT_EQ(PixelOf(img, 14, 14), 0x000000u);
  EXPECT_EQ(PixelOf(img, 20, 27), 0x000000u);
  EXPECT_EQ(PixelOf(img, 21, 14), 0xFFFFFFu);
  EXPECT_EQ(PixelOf(img, 14, 28), 0xFFFFFFu);
  w.HideCaret();
  host->Adapter().PaintFrame();
  EXPECT_EQ(PixelOf(host->Adapter().LastFrame(), 15, 15), 0xFFFFFFu);
  w.ShowCaret();
  // Checked before any pumping: showing the caret starts with the visible phase of the blink.
  EXPECT_TRUE(host->Adapter().CaretDrawn());
  // It blinks on its own timer.
  EXPECT_TRUE(PumpUntil([&] { return !host->Adapter().CaretDrawn(); }, 3000));
  EXPECT_TRUE(PumpUntil([&] { return host->Adapter().CaretDrawn(); }, 3000));
  w.DestroyCaret();
  EXPECT_FALSE(host->Adapter().CaretDrawn());
}

TEST_F(HostTest, TheCaretsRefreshDrawsOverTheLastPaintWithoutRepaintingContent) {
  ASSERT_TRUE(Focused());
  Window& w = host->Services();
  handler.fill = Rgb(0, 0, 255);
  w.RepaintNow();
  w.CreateCaret(7, 14);
  w.ShowCaret();
  // Yellow is blue inverted. The caret has not been placed yet, so this also shows that a new one
  // starts at the origin.
  ASSERT_TRUE(PumpUntil([&] { return PixelOf(host->Adapter().LastFrame(), 3, 3) == Rgb(255, 255, 0); }, 3000));
  // What the content depends on changes without a repaint being asked for.
  handler.fill = Rgb(255, 0, 0);
  // The fill is already red at this point. If moving the caret asked the handler to paint, the
  // count would rise and red would appear in the pixels below.
  const int paints = handler.paints;
  w.SetCaretPos(70, 28);  // the old place and the new one are refreshed
  PumpUntil([] { return false; }, 200);
  const wxBitmap& img = host->Adapter().LastFrame();
  EXPECT_EQ(handler.paints, paints);
  EXPECT_EQ(PixelOf(img, 3, 3), Rgb(0, 0, 255));     // the old place: the last content
  EXPECT_EQ(PixelOf(img, 72, 30), Rgb(255, 255, 0));  // the caret, inverted over it
  EXPECT_EQ(PixelOf(img, 100, 100), Rgb(0, 0, 255));
  // Asked for: the whole content anew.
  w.Invalidate(false);
  ASSERT_TRUE(PumpUntil([&] { return handler.paints > paints; }, 3000));
  EXPECT_EQ(PixelOf(host->Adapter().LastFrame(), 3, 3), Rgb(255, 0, 0));
  // The caret now covers x 70 to 76 and y 28 to 41, and red inverted is cyan.
  EXPECT_EQ(PixelOf(host->Adapter().LastFrame(), 72, 30), Rgb(0, 255, 255));
}

TEST_F(HostTest, ScrollBarsTakeWindowsRangesAndReportCodes) {
  Window& w = host->Services();
  // Minimum 0, maximum 63, page 10, position 20. The Windows maximum is inclusive while the wx
  // range is a count, hence 64 below.
  w.SetScrollInfo(ScrollBar::Vertical, {0, 63, 10, 20, true}, true);
  EXPECT_EQ(host->GetScrollRange(wxVERTICAL), 64);
  EXPECT_EQ(host->GetScrollThumb(wxVERTICAL), 10);
  EXPECT_EQ(host->GetScrollPos(wxVERTICAL), 20);
  w.SetScrollPos(ScrollBar::Vertical, 500, true);  // clamped to max - page + 1
  // 63 - 10 + 1 = 54, the last position at which a whole page still fits.
  EXPECT_EQ(host->GetScrollPos(wxVERTICAL), 54);

  wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, 33, wxVERTICAL);
  host->Adapter().HandleScroll(track);
  wxScrollWinEvent down(wxEVT_SCROLLWIN_PAGEDOWN, 0, wxVERTICAL);
  host->Adapter().HandleScroll(down);
  auto v = handler.Of(Event::VScroll);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].a, scroll::ThumbTrack);
  EXPECT_EQ(v[0].b, 33);
  EXPECT_EQ(v[1].a, scroll::PageDown);
}

TEST_F(HostTest, MouseFlagsAndWheelDelta) {
  // The event's own left-button state is never set, so the LeftButton flag expected below has to
  // follow from the event type. On release the flag must be gone again, which leaves 0.
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.m_x = 12;
  down.m_y = 30;
  down.SetShiftDown(true);
  host->Adapter().HandleMouse(down);
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.m_x = 12;
  up.m_y = 31;
  host->Adapter().HandleMouse(up);
  auto d = handler.Of(Event::LDown);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].flags, mouse::LeftButton | mouse::ShiftDown);
  EXPECT_EQ(d[0].p, (Point{12, 30}));
  ASSERT_EQ(handler.Of(Event::LUp).size(), 1u);
  EXPECT_EQ(handler.Of(Event::LUp)[0].flags, 0u);
}

TEST_F(HostTest, TimersFireByIdAndStop) {
  Window& w = host->Services();
  ASSERT_TRUE(w.StartTimer(20000, 10));
  ASSERT_TRUE(PumpUntil([&] { return !handler.Of(Event::Timer).empty(); }, 3000));
  EXPECT_EQ(handler.Of(Event::Timer)[0].a, 20000);
  w.StopTimer(20000);
  // Lets a tick that was already under way arrive before the count is taken. The 60 ms after that
  // would hold several 10 ms periods if the timer were still running.
  PumpUntil([] { return false; }, 30);
  const auto n = handler.Of(Event::Timer).size();
  PumpUntil([] { return false; }, 60);
  EXPECT_EQ(handler.Of(Event::Timer).size(), n);
}

TEST_F(HostTest, ProgressControlClampsAndSurvivesItsParent) {
  auto p = host->Services().CreateProgressControl(true);
  ASSERT_NE(p, nullptr);
  p->SetRange(0, 16);
  p->DeltaPos(40);
  EXPECT_EQ(p->GetPos(), 16);
  // The rectangle is given by its edges, so right 110 and bottom 20 become a width of 100 and a
  // height of 18.
  p->Move({10, 2, 110, 20});
  wxWindow* win = ProgressWindowOf(*p);
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(win->IsShown());
  EXPECT_EQ(win->GetRect(), wxRect(10, 2, 100, 18));
  frame->Destroy();  // takes the progress window with it
  // TearDown destroys whatever frame points to, so it needs a live one. The host went with the old
  // frame and must not be used from here on.
  frame = new wxFrame(nullptr, wxID_ANY, wxS("again"));
  PumpUntil([] { return false; }, 30);
  EXPECT_EQ(ProgressWindowOf(*p), nullptr);
  p->SetPos(3);  // still answers, touches no window
  EXPECT_EQ(p->GetPos(), 3);
  p.reset();
}

TEST(WxWindowAdapter, EitherTheWindowOrTheAdapterMayGoFirst) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("adapter"));
  wxtest::RecordingHandler handler;
  {
    auto* plain = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(50, 20));
    WxWindowAdapter adapter(plain, &handler);
    EXPECT_EQ(adapter.GetClientRect(), (Rect{0, 0, 50, 20}));
    ASSERT_TRUE(adapter.StartTimer(7, 1000));
    // A child window is deleted at once, not later from the event loop, so the checks can follow
    // without pumping. The timer started above is still running at this moment.
    plain->Destroy();  // the window goes first
    EXPECT_EQ(adapter.Target(), nullptr);
    EXPECT_EQ(adapter.GetClientRect(), (Rect{}));
    EXPECT_FALSE(adapter.StartTimer(7, 1000));
    EXPECT_EQ(adapter.CreateProgressControl(true), nullptr);
    // Has no result to check: it only has to return without touching the window that is gone.
    adapter.RepaintNow();
  }
  auto* kept = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(50, 20));
  {
    WxWindowAdapter hidden(kept, &handler);
    hidden.SetCapture();  // not on screen yet: refused, no broken grab
    EXPECT_FALSE(kept->HasCapture());
  }
  frame->Show();
  // The same window accepts the capture once it is on screen, so this wait has to come before the
  // next adapter.
  ASSERT_TRUE(PumpUntil([&] { return kept->IsShownOnScreen(); }, 3000));
  {
    WxWindowAdapter adapter(kept, &handler);
    adapter.SetCapture();
    EXPECT_TRUE(kept->HasCapture());
  }  // the adapter goes first: capture released, nothing bound any more
  EXPECT_FALSE(kept->HasCapture());
  handler.paints = 0;
  // Refresh and Update would force a paint at once, so a count of 0 shows that the window no
  // longer calls the handler.
  kept->Refresh();
  kept->Update();
  PumpUntil([] { return false; }, 30);
  EXPECT_EQ(handler.paints, 0);
  frame->Destroy();
  PumpUntil([] { return false; }, 20);
}
