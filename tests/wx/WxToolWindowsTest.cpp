// SPDX-License-Identifier: GPL-3.0-or-later
// The checksums dialog's copy buttons and the data inspector's edits, in
// real windows.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>

#include "hexedit/HexEditor.h"
#include "image/ByteImage.h"
#include "platform/wx/WxText.h"
#include "support/WxTestSupport.h"
#include "view/ByteTools.h"
#include "view/wx/ChecksumDialog.h"
#include "view/wx/InspectorWindow.h"

namespace tavro {
namespace {

// Operates the checksum dialog and the data inspector from code, on the GUI thread with wx already
// started. One test sends a click to each copy button and compares the clipboard with that row's
// value; ClipboardText returns a marker in brackets when there is no text to read, so that shows
// up as a mismatch. The other moves the editor's caret, waits for the inspector to follow, enters
// values and checks the image that both share.
std::string ClipboardText() {
  if (!wxTheClipboard->Open()) return "(closed)";
  wxTextDataObject text;
  const bool got = wxTheClipboard->GetData(text);
  wxTheClipboard->Close();
  return got ? platform::wx::FromWx(text.GetText()) : "(none)";
}

TEST(WxToolWindows, EachCopyButtonCopiesItsValue) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("tools"));
  std::vector<std::uint8_t> bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  const view::ChecksumView values = view::ChecksumsOf(bytes.data(), view::ChecksumScopeOf(bytes.size(), -1, -1));
  {
    view::wx::CChecksumDialog dlg(frame, values);
    for (std::size_t row = 0; row < values.rows.size(); ++row) {
      auto* button = dynamic_cast<wxButton*>(dlg.FindWindow(2100 + static_cast<int>(row)));
      ASSERT_NE(button, nullptr) << row;
      wxCommandEvent click(wxEVT_BUTTON, button->GetId());
      click.SetEventObject(button);
      // The handler runs inside this call, so the clipboard can be read right after it.
      button->GetEventHandler()->ProcessEvent(click);
      EXPECT_EQ(ClipboardText(), values.rows[row].value) << values.rows[row].label;
    }
  }
  // The loop compares the clipboard with the same values object; this fixed result also checks the
  // calculation.
  EXPECT_EQ(values.rows[2].value, "29b1");
  frame->Destroy();
}

TEST(WxToolWindows, TheInspectorWritesAnEditedValueUnlessTheEditorIsReadOnly) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("inspector"));
  image::ByteImage image(std::vector<std::uint8_t>(64, 0xFF));
  hexedit::CHexEditor editor(image);
  auto* inspector = new view::wx::CInspectorWindow(frame, editor, image);
  inspector->Toggle();
  editor.SetCaret(8, hexedit::AREA_HEX_HIGH);
  // The inspector follows the caret only while events are handled, so the test waits before
  // entering a value.
  EXPECT_TRUE(platform::wx::PumpUntil([&] { return inspector->ShownOffset() == 8; }, 2000));
  // uint16 BE at 8.
  EXPECT_TRUE(inspector->EnterValue(4, "0x1234"));
  EXPECT_EQ(image[8], 0x12);
  EXPECT_EQ(image[9], 0x34);
  EXPECT_TRUE(image.IsModified());
  // Row 0 shows the byte at the caret: 0x12 is 18.
  EXPECT_EQ(inspector->ShownValues()[0], "18");
  // Not a value, or past the end: refused, the image as it was.
  EXPECT_FALSE(inspector->EnterValue(0, "256"));
  // Only bytes 62 and 63 are left of the 64.
  editor.SetCaret(62, hexedit::AREA_HEX_HIGH);
  EXPECT_TRUE(platform::wx::PumpUntil([&] { return inspector->ShownOffset() == 62; }, 2000));
  EXPECT_FALSE(inspector->EnterValue(6, "1"));  // uint32 LE needs 4 bytes
  EXPECT_EQ(image[62], 0xFF);
  editor.SetReadOnly(true);
  EXPECT_FALSE(inspector->EnterValue(0, "1"));
  EXPECT_EQ(image[62], 0xFF);
  // Destroy may delete the frame later, after the local editor and image are gone, so Detach comes
  // first.
  inspector->Detach();
  frame->Destroy();
}

}  // namespace
}  // namespace tavro
