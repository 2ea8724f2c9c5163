// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data inspector ("数据检查器"): a modeless window beside the main one
// that shows the bytes at the hex editor's caret in the forms of
// view::InspectorRows and writes an edited value's bytes into the image
// (Enter). It follows the caret and the image by a short timer, since the
// editor tells no one where its caret went.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "hexedit/HexEditor.h"
#include "image/ByteImage.h"

class wxStaticText;
class wxTextCtrl;

namespace tavro::view::wx {

class CInspectorWindow : public wxDialog {
 public:
  CInspectorWindow(wxWindow* frame, hexedit::CHexEditor& editor, image::ByteImage& image);
  ~CInspectorWindow() override;

  // Shows it, the first time beside the frame (never over it), or hides it.
  void Toggle();
  // Before the editor and the image go: nothing is read any more.
  void Detach();

  // For the test channel: the offset shown and each value as shown.
  int ShownOffset() const { return m_offset; }
  std::vector<std::string> ShownValues() const;
  // Enters text in row as the user would (then Enter); false when refused.
  bool EnterValue(std::size_t row, const std::string& text);

 private:
  void Follow();
  void ShowAt(int offset);
  bool Commit(std::size_t row);

  hexedit::CHexEditor* m_editor;
  image::ByteImage* m_image;
  wxTimer m_follow;
  wxStaticText* m_address = nullptr;
  wxStaticText* m_note = nullptr;
  std::vector<wxTextCtrl*> m_values;
  int m_offset = -1;
  std::vector<std::uint8_t> m_shownBytes;
  bool m_placed = false;
};

}  // namespace tavro::view::wx
