// SPDX-License-Identifier: GPL-3.0-or-later
// The hex editor in a real wx host window: keys and clicks from the
// toolkit's input change the bytes, and "BinaryData" and text go through the
// real clipboard to and from another program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "hexedit/HexEditor.h"
#include "platform/Desktop.h"
#include "platform/wx/WxControlHost.h"
#include "support/WxTestSupport.h"
#include "wx/WxTestUtil.h"

using namespace tavro;
using namespace tavro::platform;
using namespace tavro::platform::wx;

namespace {

using wxtest::Have;
using wxtest::RunServing;

class HexEditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, wxS("hexedit"), wxPoint(0, 0), wxSize(400, 420));
    auto* panel = new wxPanel(frame);
    host = new WxControlHost(panel, wxID_ANY, &ed, wxPoint(0, 0), wxSize(324, 338),
                             WxControlHost::kVScroll | WxControlHost::kHScroll |
                                 WxControlHost::kScrollAlwaysShown);
    ed.Attach(host->Services());
    std::vector<std::uint8_t> img(64);
    for (int i = 0; i < 64; ++i) img[i] = static_cast<std::uint8_t>(i);
    ed.SetData(img.data(), img.size());
    ed.ResetView();
    frame->Show();
    frame->Raise();
    host->SetFocus();
    PumpUntil([&] { return host->HasFocus() && !ed.IsMetricsDirty(); }, 3000);
  }
  void TearDown() override {
    host->SetHandler(nullptr);
    frame->Destroy();
    PumpUntil([] { return false; }, 20);
  }

  std::vector<std::uint8_t> Bytes() {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(ed.GetLength()));
    ed.GetData(v.data(), static_cast<int>(v.size()));
    return v;
  }
  // The screen point of a cell (column, row) of the editor.
  wxPoint CellOnScreen(int column, int row) {
    const int cw = ed.GetCharWidth(), ch = ed.GetCharHeight();
    return host->ClientToScreen(wxPoint(column * cw + cw / 2, row * ch + ch / 2));
  }
  bool Focused() { return PumpUntil([&] { return host->HasFocus(); }, 3000); }
  // Another program (xclip) takes the clipboard with this printf(1) text,
  // and this program has seen that it no longer owns it. xclip keeps serving
  // in the background until someone takes its selection; its output must not
  // stay tied to ours, or the test runner waits for it.
  bool AnotherProgramOffersText(const std::string& printfText) {
    const std::string cmd =
        "printf '" + printfText + "' | timeout 20 xclip -i -selection clipboard >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    Clipboard& clip = CurrentDesktop().GetClipboard();
    return PumpUntil([&] { return !clip.IsAvailable(kFormatBinaryData) && clip.IsAvailable(kFormatText); }, 5000);
  }

  tavro::hexedit::CHexEditor ed;
  wxFrame* frame = nullptr;
  WxControlHost* host = nullptr;
};

}  // namespace

TEST_F(HexEditorWindow, MeasuresTheMonospaceCell) {
  EXPECT_GT(ed.GetCharWidth(), 4);
  EXPECT_GT(ed.GetCharHeight(), 8);
  EXPECT_EQ(ed.GetHexX(), 5 * ed.GetCharWidth());
  EXPECT_EQ(ed.GetCharsX(), 29 * ed.GetCharWidth());
  EXPECT_EQ(ed.GetRowsPerPage(), 8);  // 64 bytes fit
}

TEST_F(HexEditorWindow, TypedKeysChangeTheBytes) {
  ASSERT_TRUE(Focused());
  ed.SetCaret(2, hexedit::AREA_HEX_HIGH);
  wxUIActionSimulator sim;
  sim.Char('a');
  sim.Char('5');
  sim.Char('F', wxMOD_SHIFT);  // upper case: not a digit, nothing
  sim.Char(WXK_TAB);
  sim.Char('Q', wxMOD_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return Bytes()[3] == 'Q'; }, 3000));
  EXPECT_EQ(Bytes()[2], 0xA5);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_CHARS);
  EXPECT_EQ(ed.GetCaretOffset(), 4);

  sim.Char(WXK_RIGHT, wxMOD_SHIFT);
  sim.Char(WXK_RIGHT, wxMOD_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return ed.GetSelEnd() == 6; }, 3000));
  EXPECT_EQ(ed.GetSelStart(), 4);
  sim.Char(WXK_DELETE);  // with a selection: caret to the anchor, no byte removed
  sim.Char(WXK_BACK);
  ASSERT_TRUE(PumpUntil([&] { return ed.GetCaretOffset() == 3; }, 3000));
  EXPECT_EQ(ed.GetLength(), 64);
  sim.Char(WXK_INSERT);  // the selection (4, 6) still stands: two zero bytes
  ASSERT_TRUE(PumpUntil([&] { return ed.GetLength() == 66; }, 3000));
  EXPECT_EQ(Bytes()[3], 0);
  EXPECT_EQ(Bytes()[4], 0);
  EXPECT_EQ(Bytes()[5], 'Q');
}

TEST_F(HexEditorWindow, ClickPutsTheCaretOnTheDigit) {
  ASSERT_TRUE(Focused());
  wxUIActionSimulator sim;
  sim.MouseMove(CellOnScreen(15, 2));  // byte 19, low digit
  sim.MouseClick();
  ASSERT_TRUE(PumpUntil([&] { return ed.GetCaretOffset() == 19; }, 3000));
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_LOW);
  EXPECT_EQ(ed.GetSelStart(), -1);
  sim.Char('7');
  ASSERT_TRUE(PumpUntil([&] { return Bytes()[19] == 0x17; }, 3000));
  EXPECT_EQ(ed.GetCaretOffset(), 20);
}

TEST_F(HexEditorWindow, CopyReachesOtherProgramsAsBinaryDataAndText) {
  if (!Have("xclip")) GTEST_SKIP() << "xclip missing";
  ed.SetCaret(0x41, hexedit::AREA_HEX_HIGH);
  ed.SetSelection(0x3E, 0x40);
  ed.OnEditCopy();
  std::string raw;
  ASSERT_TRUE(RunServing("timeout 8 xclip -o -t BinaryData -selection clipboard | od -An -tx1", raw));
  EXPECT_NE(raw.find("3e 3f"), std::string::npos) << raw;
  std::string text;
  ASSERT_TRUE(RunServing("timeout 8 xclip -o -t UTF8_STRING -selection clipboard", text));
  EXPECT_EQ(text, "3E 3F ");
}

TEST_F(HexEditorWindow, PasteTakesTextFromAnotherProgram) {
  if (!Have("xclip")) GTEST_SKIP() << "xclip missing";
  ASSERT_TRUE(AnotherProgramOffersText("hi"));
  ed.SetCaret(4, hexedit::AREA_HEX_HIGH);
  ed.OnEditPaste();
  const auto b = Bytes();
  ASSERT_EQ(b.size(), 67u);  // with the text's NUL
  EXPECT_EQ(b[4], 'h');
  EXPECT_EQ(b[5], 'i');
  EXPECT_EQ(b[6], 0);
  EXPECT_EQ(b[7], 4);
}

TEST_F(HexEditorWindow, BinaryDataRoundTripsThroughTheClipboard) {
  ed.SetCaret(9, hexedit::AREA_CHARS);
  ed.SetSelection(8, 12);
  ed.OnEditCopy();
  ed.SetSelection(-1, -1);
  ed.SetCaret(0, hexedit::AREA_HEX_HIGH);
  ed.OnEditPaste();
  const auto b = Bytes();
  ASSERT_EQ(b.size(), 68u);  // BinaryData wins over the text
  EXPECT_EQ((std::vector<std::uint8_t>(b.begin(), b.begin() + 5)),
            (std::vector<std::uint8_t>{8, 9, 10, 11, 0}));
}

TEST_F(HexEditorWindow, ADoubleByteCharacterTypedIsStoredAsItsGbkBytes) {
  if (!Have("xdotool")) GTEST_SKIP() << "xdotool missing";
  ASSERT_TRUE(Focused());
  ed.SetCaret(8, hexedit::AREA_CHARS);
  // xdotool types a character the keyboard map lacks through a spare key.
  std::thread t([] { std::system("xdotool type --delay 120 '中x한' >/dev/null 2>&1"); });
  const bool typed = PumpUntil([&] { return Bytes()[10] == 'x'; }, 5000);
  t.join();
  PumpUntil([] { return false; }, 300);  // the last character's event
  ASSERT_TRUE(typed);
  const auto b = Bytes();
  EXPECT_EQ(b[8], 0xD6);
  EXPECT_EQ(b[9], 0xD0);
  EXPECT_EQ(b[10], 'x');
  EXPECT_EQ(b[11], 11);  // 한 has no GBK form: nothing stored
  EXPECT_EQ(ed.GetCaretOffset(), 11);
}

TEST_F(HexEditorWindow, PastedTextIsStoredInGbkAsTypingStoresIt) {
  if (!Have("xclip")) GTEST_SKIP() << "xclip missing";
  ASSERT_TRUE(AnotherProgramOffersText("中a\\303\\277"));
  ed.SetCaret(4, hexedit::AREA_CHARS);
  ed.OnEditPaste();
  const auto b = Bytes();
  ASSERT_EQ(b.size(), 68u);  // D6 D0, 'a' and the NUL; ÿ has no GBK form
  EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + 4, b.begin() + 9)),
            (std::vector<std::uint8_t>{0xD6, 0xD0, 'a', 0, 4}));
}

TEST_F(HexEditorWindow, CtrlCombinationsTypeTheCodesWindowsGives) {
  ASSERT_TRUE(Focused());
  ed.SetCaret(16, hexedit::AREA_CHARS);
  wxUIActionSimulator sim;
  sim.Char('[', wxMOD_CONTROL);
  sim.Char(WXK_RETURN, wxMOD_CONTROL);
  sim.Char(WXK_BACK, wxMOD_CONTROL);
  sim.Char('5', wxMOD_CONTROL);  // nothing
  sim.Char('b', wxMOD_CONTROL);
  ASSERT_TRUE(PumpUntil([&] { return Bytes()[19] == 0x02; }, 3000));
  auto b = Bytes();
  EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + 16, b.begin() + 21)),
            (std::vector<std::uint8_t>{0x1B, 0x0A, 0x7F, 0x02, 20}));
  // In the hex column Ctrl+digit types no digit.
  ed.SetCaret(32, hexedit::AREA_HEX_HIGH);
  sim.Char('7', wxMOD_CONTROL);
  sim.Char('9');
  ASSERT_TRUE(PumpUntil([&] { return Bytes()[32] != 32; }, 3000));
  EXPECT_EQ(Bytes()[32], 0x90);
}
