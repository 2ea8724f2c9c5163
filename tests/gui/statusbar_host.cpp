// SPDX-License-Identifier: GPL-3.0-or-later
// The owner-drawn status bar and the link in real wx windows: the bar's
// paint with the device picture and the progress control over its pane,
// the refresh timer, mouse forwarding, and destruction order; the link's
// hover, capture loss and click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "controls/LinkLabel.h"
#include "controls/wx/LinkLabelHost.h"
#include "frame/PaneStatusBar.h"
#include "frame/wx/StatusBarHost.h"
#include "platform/Keys.h"
#include "platform/wx/WxDrawContext.h"
#include "platform/wx/WxProgressControl.h"
#include "support/WxTestSupport.h"

using namespace tavro;
using namespace tavro::frame;
using namespace tavro::platform;
using namespace tavro::platform::wx;
using tavro::controls::wx::LinkLabelHost;
using tavro::frame::wx::StatusBarHost;

namespace {

Color PixelAt(const wxBitmap& bmp, int x, int y) {
  wxMemoryDC dc;
  dc.SelectObjectAsSource(bmp);
  wxColour c;
  dc.GetPixel(x, y, &c);
  return Rgb(c.Red(), c.Green(), c.Blue());
}

constexpr unsigned kIds[] = {61204, 61205, 61206};
constexpr Color kGround = Rgb(236, 233, 216);

std::optional<std::string> Indicator(unsigned id) {
  switch (id) {
    case 61204: return std::string("就绪");
    case 61205: return std::string("进度条");
    case 61206: return std::string("通信状态");
    default: return std::nullopt;
  }
}

class StatusBarWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBitmapFile("BM1", TAVRO_SOURCE_DIR "/src/res/bitmaps/BM1.png");
    RegisterBitmapFile("BM2", TAVRO_SOURCE_DIR "/src/res/bitmaps/BM2.png");
    frame = new wxFrame(nullptr, wxID_ANY, wxS("status bar"), wxPoint(0, 0), wxSize(367, 80));
    const wxSize client = frame->GetClientSize();
    // A second child keeps the frame from stretching the bar over its client.
    new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(client.x, client.y - 22));
    host = new StatusBarHost(frame, &bar, wxSize(client.x, 22));
    host->SetPosition(wxPoint(0, client.y - 22));
    ASSERT_TRUE(bar.CreateBar(&host->Services(), Indicator, kIds, 3, frame::SBPS_STRETCH));
    // As the main frame sets the panes up.
    bar.GetPane(0).SetStyle(frame::SPS_TEXT);
    bar.GetPane(1).SetStyle(frame::SPS_PROGRESS | frame::SPS_SMOOTH);
    bar.GetPane(2).SetStyle(frame::SPS_BITMAP);
    bar.ChangePaneStyle(0, frame::SBPS_NORMAL);
    bar.ChangePaneStyle(1, frame::SBPS_STRETCH);
    bar.GetPane(0).SetFont(95, "Arial");
    bar.ChangePaneWidth(0, 60);
    bar.ChangePaneWidth(2, 80);
    bar.GetPane(2).SetText("BM2", "BM2");
    for (int i = 0; i < 3; ++i) bar.GetPane(i).SetBackColor(kGround, kGround);
    frame->Show();
    PumpUntil([] { return false; }, 200);
  }
  void TearDown() override {
    if (frame) frame->Destroy();
    PumpUntil([] { return false; }, 20);
  }

  CPaneStatusBar bar;
  wxFrame* frame = nullptr;
  StatusBarHost* host = nullptr;
};

}  // namespace

TEST_F(StatusBarWindow, ShowsReadyTheProgressBarAndThePicture) {
  ProgressControl* progress = bar.GetPane(1).m_pProgress.get();
  ASSERT_NE(progress, nullptr);
  progress->SetRange(0, 15);
  progress->SetPos(9);
  host->Adapter().PaintFrame();
  const wxBitmap& frameImage = host->Adapter().LastFrame();
  EXPECT_EQ(host->GetClientSize(), wxSize(frame->GetClientSize().x, 22));

  // The picture at the top-left of pane 2's content: its green disc.
  const Rect pane2 = bar.GetItemRect(2);
  EXPECT_EQ(PixelAt(frameImage, pane2.left + 1 + 7, pane2.top + 1 + 7), Rgb(0, 255, 0));
  EXPECT_EQ(PixelAt(frameImage, pane2.left + 1 + 79, pane2.top + 1 + 1), kGround);
  // Pane 0: the ground, and dark pixels of "就绪" near its top-left.
  const Rect pane0 = bar.GetItemRect(0);
  EXPECT_EQ(PixelAt(frameImage, pane0.right - 3, pane0.bottom - 3), kGround);
  int dark = 0;
  for (int y = pane0.top + 1; y < pane0.bottom - 1; ++y)
    for (int x = pane0.left + 1; x < pane0.left + 30; ++x) {
      const Color c = PixelAt(frameImage, x, y);
      if (RedOf(c) + GreenOf(c) + BlueOf(c) < 200) ++dark;
    }
  EXPECT_GT(dark, 10);
  // The progress control lies over the whole of pane 1.
  wxWindow* bar1 = ProgressWindowOf(*progress);
  ASSERT_NE(bar1, nullptr);
  const Rect pane1 = bar.GetItemRect(1);
  EXPECT_TRUE(bar1->IsShown());
  EXPECT_EQ(bar1->GetRect(), wxRect(pane1.left, pane1.top, pane1.Width(), pane1.Height()));

  // A picture of the bar as it is on the screen, for looking at.
  host->Refresh();
  host->Update();
  PumpUntil([] { return false; }, 300);
  const wxPoint origin = host->ClientToScreen(wxPoint(0, 0));
  const wxSize size = host->GetClientSize();
  wxBitmap shot(size.x, size.y, 24);
  {
    wxMemoryDC mdc(shot);
    wxScreenDC screen;
    mdc.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
  }
  const std::string path = std::string(TAVRO_TEST_TMP) + "/statusbar.png";
  EXPECT_TRUE(shot.ConvertToImage().SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
  std::fprintf(stderr, "status bar picture: %s\n", path.c_str());
}

TEST_F(StatusBarWindow, RefreshTimerRunsWhileAPaneScrolls) {
  bar.GetPane(0).SetText("滚动的文字", "");
  bar.GetPane(0).SetStyle(frame::SPS_TEXT | frame::SPS_HSCROLL);
  host->Refresh();
  ASSERT_TRUE(PumpUntil([&] { return bar.m_nTimerID == frame::kStatusBarTimerId; }, 3000));
  // Every tick moves the text one pixel and repaints.
  const int start = bar.GetPane(0).m_nScrollX;
  EXPECT_TRUE(PumpUntil([&] { return bar.GetPane(0).m_nScrollX >= start + 3; }, 5000));
  bar.GetPane(0).SetStyle(frame::SPS_TEXT);
  host->Refresh();
  EXPECT_TRUE(PumpUntil([&] { return bar.m_nTimerID == 0; }, 3000));
}

TEST_F(StatusBarWindow, EveryMouseButtonReachesTheOwner) {
  std::vector<OwnerMouseEvent> sent;
  host->Adapter().SetOwnerHook([&](const OwnerMouseEvent& e) { sent.push_back(e); });
  const std::pair<wxEventType, MouseMessage> events[] = {
      {wxEVT_LEFT_DOWN, MouseMessage::LeftDown},       {wxEVT_MIDDLE_DOWN, MouseMessage::MiddleDown},
      {wxEVT_MIDDLE_UP, MouseMessage::MiddleUp},       {wxEVT_MIDDLE_DCLICK, MouseMessage::MiddleDoubleClick},
      {wxEVT_RIGHT_DCLICK, MouseMessage::RightDoubleClick}, {wxEVT_MOTION, MouseMessage::Move}};
  for (auto [type, message] : events) {
    wxMouseEvent e(type);
    e.SetEventObject(host);
    e.m_x = 12;
    e.m_y = 5;
    host->GetEventHandler()->ProcessEvent(e);
  }
  ASSERT_EQ(sent.size(), std::size(events));
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].message, events[i].second);
    EXPECT_EQ(sent[i].point, (Point{12, 5}));
  }
  EXPECT_EQ(sent[1].buttons & mouse::MiddleButton, mouse::MiddleButton);  // mouse::MiddleButton while pressed
}

TEST_F(StatusBarWindow, BarOutlivingItsWindowLetsGoOnce) {
  bar.GetPane(0).SetStyle(frame::SPS_TEXT | frame::SPS_VSCROLL);
  host->Refresh();
  PumpUntil([&] { return bar.m_nTimerID != 0; }, 3000);
  frame->Destroy();  // takes the bar's window and the progress window
  frame = nullptr;
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(bar.GetWindow(), nullptr);
  EXPECT_EQ(bar.m_nTimerID, 0u);
  ASSERT_NE(bar.GetPane(1).m_pProgress, nullptr);
  EXPECT_EQ(ProgressWindowOf(*bar.GetPane(1).m_pProgress), nullptr);
  bar.GetPane(0).SetText("成功", "");
  bar.InvalidateBar();  // reaches nothing
}

TEST(LinkWindow, HoverCaptureLossAndClick) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("link"), wxPoint(0, 0), wxSize(300, 120));
  auto* panel = new wxPanel(frame);
  controls::CLinkLabel link;
  std::vector<std::string> opened;
  link.SetOpener([&](const std::string& a, int) {
    opened.push_back(a);
    return 42;
  });
  auto* host = new LinkLabelHost(panel, wxID_ANY, &link, "www.example.com", controls::SS_LEFT,
                                 wxPoint(10, 10), wxSize(250, 40));
  frame->Show();
  PumpUntil([] { return false; }, 100);
  // Fitted to the caption, the address in the tooltip.
  EXPECT_LT(host->GetSize().x, 250);
  EXPECT_GT(host->GetSize().x, 40);
  EXPECT_LT(host->GetSize().y, 40);
  EXPECT_EQ(host->GetToolTipText().utf8_string(), "www.example.com");
  EXPECT_TRUE(link.GetFont().underline);
  // Drawn in the link colour: some pixel of the caption is plainly blue.
  host->Adapter().PaintFrame();
  const wxBitmap& image = host->Adapter().LastFrame();
  int blue = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const Color c = PixelAt(image, x, y);
      if (BlueOf(c) > 180 && RedOf(c) < 90 && GreenOf(c) < 90) ++blue;
    }
  EXPECT_GT(blue, 20);
  image.ConvertToImage().SaveFile(wxString::FromUTF8(std::string(TAVRO_TEST_TMP) + "/link.png"),
                                  wxBITMAP_TYPE_PNG);

  auto send = [&](wxEventType type, int x, int y) {
    wxMouseEvent e(type);
    e.SetEventObject(host);
    e.m_x = x;
    e.m_y = y;
    host->GetEventHandler()->ProcessEvent(e);
  };
  send(wxEVT_MOTION, 3, 3);
  EXPECT_TRUE(link.IsHover());
  EXPECT_TRUE(host->HasCapture());
  wxMouseCaptureLostEvent lost(host->GetId());
  lost.SetEventObject(host);
  host->ReleaseMouse();
  host->GetEventHandler()->ProcessEvent(lost);
  EXPECT_FALSE(link.IsHover());

  send(wxEVT_MOTION, 3, 3);
  send(wxEVT_LEFT_DOWN, 3, 3);
  send(wxEVT_LEFT_UP, 3, 3);
  // The opening runs on a thread of its own; its outcome comes back here.
  PumpUntil([&] { return !link.IsOpening(); }, 5000);
  EXPECT_EQ(opened, (std::vector<std::string>{"www.example.com"}));
  EXPECT_TRUE(link.IsOpened());
  EXPECT_FALSE(host->HasCapture());
  frame->Destroy();
  PumpUntil([] { return false; }, 20);
}

// The folder's test main: starts wx once for every test of the program.
int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  ::testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();
  if (!StartWxForTests(argc, argv, [](const std::string& m) { ADD_FAILURE() << m; })) {
    std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
    return 1;
  }
  const int rc = RUN_ALL_TESTS();
  StopWxForTests();
  return rc;
}
