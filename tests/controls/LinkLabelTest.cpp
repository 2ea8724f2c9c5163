// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/LinkLabel.h"
#include "platform/Keys.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeWindow.h"

using namespace tavro::controls;

using namespace tavro;
using namespace tavro::platform;
using namespace tavro::platform::fake;

namespace {

// Tests the link label without a real desktop: the tests call the mouse and keyboard handlers
// themselves, a fake window tracks capture, size and painting, and a fake desktop records beeps
// and message boxes. The fixture connects window and label, and AttachAt then places the window
// and gives the label its caption, style and font. Opening goes through a replaceable opener that
// returns a code: 42 counts as opened, 2 and 31 as failures. Background work has ended by the time
// a click returns, unless a test defers it.
constexpr Color kHighlight = 0xD77800;

FontDesc DialogFont() {
  FontDesc f;
  f.face = "SimSun";
  f.height = -12;
  return f;
}

// The desktop is declared first, so it exists before the window and the label and is destroyed
// after them.
struct Link : ::testing::Test {
  ScopedFakeDesktop desktop;
  FakeWindow window{200, 30};
  CLinkLabel link;
  std::vector<std::string> opened;
  int openResult = 42;

  void SetUp() override {
    window.Attach(&link);
    // openResult is read at each call, so a test can change the outcome between two openings.
    link.SetOpener([this](const std::string& a, int) {
      opened.push_back(a);
      return openResult;
    });
  }
  // Places the window in its parent and attaches.
  void AttachAt(Rect r, const std::string& caption, unsigned style = controls::SS_LEFT) {
    // Must come before Attach, which fits the window to the text starting from the rectangle it
    // finds.
    window.SetWindowRect(r);
    link.Attach(&window, caption, style, DialogFont());
  }
  void Click(Point p = {1, 1}) {
    link.OnLButtonDown(mouse::LeftButton, p);
    link.OnLButtonUp(0, p);
  }
};

}  // namespace

TEST_F(Link, InitialColoursAndSystemHoverColour) {
  EXPECT_EQ(link.m_crNormal, 0x00EE0000u);
  EXPECT_EQ(link.m_crOpened, 0x008B1A55u);
  // The hover colour starts as the system's highlight colour, here kHighlight; kNoColor below asks
  // the desktop for it afresh.
  EXPECT_EQ(link.m_crHover, kHighlight);
  desktop->SetSysColor(SysColor::Highlight, Rgb(1, 2, 3));
  link.SetLinkColors(10, 20, kNoColor);  // -1: the highlight colour of now
  EXPECT_EQ(link.m_crHover, Rgb(1, 2, 3));
  link.SetLinkColors(10, 20, 30);
  EXPECT_EQ(link.m_crHover, 30u);
}

TEST_F(Link, AttachTakesCaptionAsAddressAndTheOtherWayRound) {
  AttachAt({5, 6, 100, 40}, "X");
  EXPECT_EQ(link.GetTarget(), "X");
  EXPECT_EQ(window.ToolTip(), "X");
  // SS_NOTIFY was not passed in: the label adds it, as a Windows static control without it gets no
  // mouse messages.
  EXPECT_TRUE(link.GetStyle() & controls::SS_NOTIFY);
  EXPECT_TRUE(link.GetFont().underline);
  EXPECT_EQ(link.GetFont().face, "SimSun");
  EXPECT_TRUE(link.HasHandCursor());

  controls::CLinkLabel second;
  second.SetTarget("www.example.com");  // before attachment: only stored
  FakeWindow w2(50, 20);
  // An empty caption takes over the stored address; in the case above the address took over the
  // caption.
  second.Attach(&w2, "", controls::SS_LEFT, DialogFont());
  EXPECT_EQ(second.GetCaption(), "www.example.com");
  EXPECT_EQ(w2.ToolTip(), "www.example.com");
}

TEST_F(Link, FitToTextEveryAlignment) {
  // The caption "abcd" measures 28 x 14 (7 x 14 cells).
  struct Case { unsigned style; Rect given; Rect fitted; };
  // Half the spare space moves each edge. Centred, 100 - 28 leaves 72, so both sides move in by
  // 36: 10 to 46 and 110 to 74. At a width of 101 the half of 73 is cut to 36 again, which leaves
  // 29. A window 7 tall gives (7 - 14) / 2 = -3, cut towards zero, so top and bottom move out by 3
  // to a height of 13. A width of 10 gives -9 and the edges 1 and 29.
  const Case cases[] = {
      {controls::SS_LEFT, {10, 20, 110, 50}, {10, 20, 38, 34}},
      {controls::SS_RIGHT, {10, 20, 110, 50}, {82, 20, 110, 34}},
      {controls::SS_CENTER, {10, 20, 110, 50}, {46, 20, 74, 34}},
      {controls::SS_CENTER, {10, 20, 111, 50}, {46, 20, 75, 34}},  // odd: one wider
      // Vertically centred: the height moves by whole halves.
      {controls::SS_RIGHT | controls::SS_CENTERIMAGE, {10, 20, 110, 41}, {82, 23, 110, 38}},  // 21 tall: 14 + 1
      {controls::SS_RIGHT | controls::SS_CENTERIMAGE, {10, 20, 110, 27}, {82, 17, 110, 30}},  // 7 tall: 14 - 1
      {controls::SS_CENTERIMAGE, {10, 20, 110, 40}, {10, 23, 38, 37}},
      {controls::SS_CENTER, {10, 20, 20, 50}, {1, 20, 29, 34}},  // narrower: grows both ways
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.style << " " << c.given.right);
    FakeWindow w(c.given.Width(), c.given.Height());
    w.SetWindowRect(c.given);
    controls::CLinkLabel l;
    l.Attach(&w, "abcd", c.style, DialogFont());
    EXPECT_EQ(w.GetWindowRect(), c.fitted);
  }
}

TEST_F(Link, FittingOffKeepsTheGivenSize) {
  // Set before attachment, so Attach leaves the rectangle alone; switching it on later fits an
  // attached label at once.
  link.SetFitToText(false);
  AttachAt({10, 20, 110, 50}, "abcd");
  EXPECT_EQ(window.GetWindowRect(), (Rect{10, 20, 110, 50}));
  link.SetFitToText(true);
  EXPECT_EQ(window.GetWindowRect(), (Rect{10, 20, 38, 34}));
  // A new address refits and retitles the tooltip.
  link.SetTarget("http://x");
  EXPECT_EQ(window.ToolTip(), "http://x");
}

TEST_F(Link, HoverTakesCaptureAndLeavesOutside) {
  AttachAt({0, 0, 200, 30}, "abcd");
  EXPECT_EQ(link.OnReflectColor(), link.m_crNormal);
  window.ResetCounters();
  link.OnMouseMove(0, {3, 3});
  EXPECT_TRUE(link.IsHover());
  // Without the capture the label would hear nothing of the mouse once it is outside, and would
  // stay in its hover colour.
  EXPECT_TRUE(window.HasCapture());
  EXPECT_EQ(window.RepaintCount(), 1);
  EXPECT_EQ(link.OnReflectColor(), link.m_crHover);
  link.OnMouseMove(0, {20, 10});  // still inside: nothing
  EXPECT_EQ(window.RepaintCount(), 1);
  EXPECT_EQ(window.SetCaptureCount(), 1);
  // x = 28 is the first column outside, as the right edge does not belong to the client area.
  link.OnMouseMove(0, {28, 3});  // the fitted client is 28 x 14
  EXPECT_FALSE(link.IsHover());
  EXPECT_FALSE(window.HasCapture());
  EXPECT_EQ(window.RepaintCount(), 2);
  EXPECT_EQ(link.OnReflectColor(), link.m_crNormal);
}

TEST_F(Link, LosingTheCaptureLeavesHover) {
  AttachAt({0, 0, 200, 30}, "abcd");
  link.OnMouseMove(0, {3, 3});
  // The capture can go while the mouse is still inside. Hover has to end right then, since a later
  // move outside would no longer reach the label.
  window.LoseCapture();
  EXPECT_FALSE(link.IsHover());
  EXPECT_EQ(link.OnReflectColor(), link.m_crNormal);
  link.OnMouseMove(0, {3, 3});  // back in: hover again
  EXPECT_TRUE(link.IsHover());
  EXPECT_TRUE(window.HasCapture());
}

TEST_F(Link, HandCursor) {
  EXPECT_FALSE(link.OnSetCursor());  // not attached yet: no cursor
  AttachAt({0, 0, 200, 30}, "abcd");
  EXPECT_TRUE(link.OnSetCursor());
  EXPECT_EQ(window.CurrentCursor(), Cursor::Hand);
}

TEST_F(Link, ColourStates) {
  AttachAt({0, 0, 200, 30}, "abcd");
  link.SetOpened(true);
  EXPECT_EQ(link.OnReflectColor(), link.m_crOpened);
  link.OnMouseMove(0, {1, 1});
  EXPECT_EQ(link.OnReflectColor(), link.m_crHover);  // hover wins
  // 100 was inside the window as first given, but the fitted label is only 28 wide, so this move
  // leaves it.
  link.OnMouseMove(0, {100, 1});
  EXPECT_EQ(link.OnReflectColor(), link.m_crOpened);
  link.SetOpened(false);
  EXPECT_EQ(link.OnReflectColor(), link.m_crNormal);
  // The paint uses the colour, the own font and the alignment.
  RecordingDrawContext& dc = window.Paint();
  const DrawCall* text = dc.FindText("abcd");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textColor, link.m_crNormal);
  EXPECT_TRUE(text->font.underline);
  EXPECT_EQ(text->bkMode, BkMode::Transparent);
}

TEST_F(Link, UnderlineRebuild) {
  AttachAt({0, 0, 200, 30}, "abcd");
  window.ResetCounters();
  link.SetUnderlined(false);
  EXPECT_FALSE(link.GetFont().underline);
  EXPECT_EQ(link.GetFont().face, "SimSun");
  EXPECT_EQ(window.InvalidateCount(), 1);
  // The text is painted with a transparent background, so without erasing, the old underline would
  // stay visible.
  EXPECT_TRUE(window.LastInvalidateErased());
  EXPECT_FALSE(window.Paint().FindText("abcd")->font.underline);
  // Before attachment the setting is only stored, then applied.
  controls::CLinkLabel plain;
  plain.SetUnderlined(false);
  FakeWindow w(50, 20);
  plain.Attach(&w, "x", controls::SS_LEFT, DialogFont());
  EXPECT_FALSE(plain.GetFont().underline);
}

TEST_F(Link, SuccessfulClickOpensAndShowsNoBox) {
  AttachAt({0, 0, 200, 30}, "www.example.com");
  // Hover takes the capture first, so the release checked below is a real change.
  link.OnMouseMove(0, {1, 1});
  Click();
  EXPECT_EQ(opened, (std::vector<std::string>{"www.example.com"}));
  EXPECT_TRUE(link.IsOpened());
  EXPECT_TRUE(desktop->MessageBoxes().empty());
  EXPECT_TRUE(desktop->Beeps().empty());
  // The mouse was let go before the open.
  EXPECT_FALSE(window.HasCapture());
  EXPECT_FALSE(link.IsHover());
  EXPECT_EQ(link.OnReflectColor(), link.m_crOpened);
}

TEST_F(Link, FailedClickBeepsShowsTheCauseAndClearsOpened) {
  AttachAt({0, 0, 200, 30}, "abcd");
  link.SetOpened(true);
  openResult = 31;
  // Starts as true, so the check below also fails if the opener is never called.
  bool captureDuringBox = true;
  // Replaces the fixture's opener and samples the capture while the open runs, which is before the
  // box: the code returned here is what causes the box.
  link.SetOpener([&](const std::string&, int) {
    captureDuringBox = window.HasCapture();
    return 31;
  });
  link.OnMouseMove(0, {1, 1});
  Click();
  EXPECT_FALSE(captureDuringBox);
  EXPECT_FALSE(link.IsOpened());
  ASSERT_EQ(desktop->Beeps().size(), 1u);
  EXPECT_EQ(desktop->Beeps()[0], box::IconWarning);
  ASSERT_EQ(desktop->MessageBoxes().size(), 1u);
  const MessageBoxCall& box = desktop->MessageBoxes()[0];
  EXPECT_EQ(box.text,
            "Unable to open hyperlink:\n\nThere is no application associated\nwith the given "
            "filename extension.");
  EXPECT_EQ(box.caption, "tavro");
  EXPECT_EQ(box.style, box::Ok | box::IconWarning);
  EXPECT_EQ(window.MessageBoxCount(), 1);  // owned by the link's window
}

// The opening runs away from the window's thread: the click returns at
// once, a second click meanwhile opens nothing more, and the outcome (the
// opened colour or the error box) comes when the opening has ended.
TEST_F(Link, OpeningDoesNotHoldTheClickAndReportsWhenDone) {
  struct Case {
    int result;
    bool opened;
    std::size_t boxes;
  } cases[] = {{42, true, 0}, {2, false, 1}};
  for (const Case& c : cases) {
    CLinkLabel late;
    FakeWindow lateWindow{200, 30};
    lateWindow.Attach(&late);
    late.Attach(&lateWindow, "www.example.com", controls::SS_LEFT, DialogFont());
    int opens = 0;
    late.SetOpener([&](const std::string&, int) {
      ++opens;
      return c.result;
    });
    // Both rounds share one desktop, which keeps its list of boxes, so each round counts from
    // where it began.
    const std::size_t boxesBefore = desktop->MessageBoxes().size();
    // From here background work waits in a queue until RunDeferred, which imitates a slow opening.
    desktop->DeferBackground(true);
    late.OnLinkClicked();
    // Comes while the first opening is still pending, so it must neither queue a second one nor
    // lead to another call of the opener.
    late.OnLinkClicked();
    EXPECT_TRUE(late.IsOpening());
    EXPECT_EQ(desktop->DeferredCount(), 1u);
    EXPECT_FALSE(late.IsOpened());
    EXPECT_EQ(desktop->MessageBoxes().size(), boxesBefore);
    desktop->RunDeferred();
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(late.IsOpening());
    EXPECT_EQ(late.IsOpened(), c.opened) << c.result;
    EXPECT_EQ(desktop->MessageBoxes().size() - boxesBefore, c.boxes) << c.result;
    desktop->DeferBackground(false);
  }
}

// A link that has gone (its dialog closed) before the opening ended hears
// nothing of it.
TEST_F(Link, AnOutcomeAfterTheLinkHasGoneIsDropped) {
  desktop->DeferBackground(true);
  {
    // Label and window live only inside this block, so both are gone when the queue runs. The
    // opener's 31 would bring a beep and a box if its outcome still counted.
    CLinkLabel gone;
    FakeWindow goneWindow{200, 30};
    goneWindow.Attach(&gone);
    gone.Attach(&goneWindow, "abcd", controls::SS_LEFT, DialogFont());
    gone.SetOpener([](const std::string&, int) { return 31; });
    gone.OnLinkClicked();
    // Called while both objects are alive; goneWindow is declared later and so is destroyed first.
    gone.Detach();
  }
  desktop->RunDeferred();
  EXPECT_TRUE(desktop->MessageBoxes().empty());
  EXPECT_TRUE(desktop->Beeps().empty());
}

TEST_F(Link, PressOutsideOrDragOffIsNoClick) {
  AttachAt({0, 0, 200, 30}, "abcd");
  link.OnLButtonDown(mouse::LeftButton, {1, 1});
  // A click needs both ends inside: here the press is inside and the release at x = 100 outside,
  // then the other way round.
  link.OnLButtonUp(0, {100, 1});
  link.OnLButtonDown(mouse::LeftButton, {100, 1});
  link.OnLButtonUp(0, {1, 1});
  EXPECT_TRUE(opened.empty());
}

TEST(LinkErrors, EveryText) {
  // Codes without a text of their own, here 4, -7 and 33, get the unknown-error text with the
  // number in decimal.
  const std::pair<int, const char*> table[] = {
      {0, "The operating system is out\nof memory or resources."},
      {2, "The specified file was not found."},
      {3, "The specified path was not found."},
      {5, "The operating system denied\naccess to the specified file."},
      {8, "There was not enough memory to complete the operation."},
      {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
      {26, "A sharing violation occurred. "},
      {27, "The filename association is\nincomplete or invalid."},
      {28, "The DDE transaction could not\nbe completed because the request timed out."},
      {29, "The DDE transaction failed."},
      {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere "
           "being processed."},
      {31, "There is no application associated\nwith the given filename extension."},
      {32, "The specified dynamic-link library was not found."},
      {4, "Unknown Error (4) occurred."},
      {-7, "Unknown Error (-7) occurred."},
      {33, "Unknown Error (33) occurred."},
  };
  ScopedFakeDesktop desktop;
  controls::CLinkLabel link;
  for (auto [code, text] : table) {
    EXPECT_EQ(CLinkLabel::OpenErrorText(code), text) << code;
    // This label has no window, and the box still reaches the desktop's list; back() is the newest
    // entry, as earlier rounds stay in it.
    link.ShowOpenError(code);
    EXPECT_EQ(desktop->MessageBoxes().back().text, std::string("Unable to open hyperlink:\n\n") + text);
  }
}

TEST_F(Link, EnterOrSpaceOpensLikeAClickAndTheFocusShows) {
  AttachAt({0, 0, 200, 30}, "abcd");
  auto frames = [&] {
    int n = 0;
    // Each call paints afresh and counts the 3D frames drawn, the comparison adding 1 or 0. That
    // frame is how the label shows the focus.
    for (const DrawCall& c : window.Paint().Calls()) n += c.op == DrawOp::Draw3dRect;
    return n;
  };
  EXPECT_EQ(frames(), 0);
  link.OnSetFocus();
  EXPECT_TRUE(link.IsFocused());
  EXPECT_EQ(frames(), 1);
  EXPECT_FALSE(link.OnKeyDown(key::Tab, 1, 0));  // not its key: F6, Tab pass on
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(link.OnKeyDown(key::Enter, 1, 0));
  EXPECT_TRUE(link.OnKeyDown(key::Space, 1, 0));
  // Two entries also show that the first opening had ended before the second key came.
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_TRUE(link.IsOpened());
  openResult = 2;
  link.OnKeyDown(key::Enter, 1, 0);  // a failure: the box, as for a click
  // The count covers the whole test, so the two successful openings showed no box.
  EXPECT_EQ(window.MessageBoxCount(), 1);
  link.OnKillFocus();
  EXPECT_EQ(frames(), 0);
}
