// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/wx/InspectorWindow.h"

#include <algorithm>

#include <wx/accel.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "frame/wx/CommandMap.h"
#include "platform/wx/WxText.h"
#include "res/Resources.h"
#include "view/ByteTools.h"
#include "view/Commands.h"

namespace tavro::view::wx {
namespace {
using platform::wx::FromWx;
using platform::wx::ToWx;
using platform::wx::ToWxTr;

// Often enough to seem to follow the caret at once, seldom enough to cost
// nothing: a look at the caret and four bytes.
constexpr int kFollowMs = 100;
// The most bytes a value covers.
constexpr std::size_t kMaxBytes = 4;
}  // namespace

CInspectorWindow::CInspectorWindow(wxWindow* frame, hexedit::CHexEditor& editor, image::ByteImage& image)
    : wxDialog(frame, wxID_ANY, ToWxTr(res::TEXT_INSPECTOR_TITLE), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      m_editor(&editor),
      m_image(&image) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_address = new wxStaticText(this, wxID_ANY, wxString());
  top->Add(m_address, 0, wxALL, 8);
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  grid->AddGrowableCol(1);
  const auto rows = view::InspectorRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    grid->Add(new wxStaticText(this, wxID_ANY, ToWxTr(rows[i].label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* value = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    value->SetMinSize(wxSize(value->GetTextExtent(wxString('0', 12)).GetWidth() + FromDIP(16), -1));
    value->Bind(wxEVT_TEXT_ENTER, [this, i](wxCommandEvent&) { Commit(i); });
    grid->Add(value, 1, wxEXPAND);
    m_values.push_back(value);
  }
  top->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  m_note = new wxStaticText(this, wxID_ANY, ToWxTr(res::TEXT_INSPECTOR_HINT));
  top->Add(m_note, 0, wxALL, 8);
  SetSizerAndFit(top);
  // The tools' keys work here too (the inspector's own among them, to hide
  // it); the frame runs them. The editing keys stay the text fields'.
  std::vector<wxAcceleratorEntry> keys;
  for (const res::AccelRes& a : res::Accelerators()) {
    const bool tool = a.command == res::ID_WRITE_VERIFY_EEPROM || a.command == res::ID_BLANK_CHECK ||
                      a.command == res::ID_CHECKSUMS || a.command == res::ID_DATA_INSPECTOR;
    if (!tool || a.virtualKey < 'A' || a.virtualKey > 'Z') continue;
    int flags = 0;
    if (a.flags & res::ACC_CTRL) flags |= wxACCEL_CTRL;
    if (a.flags & res::ACC_SHIFT) flags |= wxACCEL_SHIFT;
    if (a.flags & res::ACC_ALT) flags |= wxACCEL_ALT;
    keys.emplace_back(flags, a.virtualKey, frame::wx::ToWxId(a.command));
  }
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
  Bind(wxEVT_MENU, [frame](wxCommandEvent& e) {
    wxCommandEvent forwarded(wxEVT_MENU, e.GetId());
    forwarded.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(forwarded);
  });
  // Closing only hides it: the menu shows it again where it was.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
  m_follow.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Follow(); });
}

CInspectorWindow::~CInspectorWindow() { Detach(); }

void CInspectorWindow::Detach() {
  m_follow.Stop();
  m_editor = nullptr;
  m_image = nullptr;
}

void CInspectorWindow::Toggle() {
  if (IsShown()) {
    Hide();
    m_follow.Stop();
    return;
  }
  if (!m_placed) {
    m_placed = true;
    wxWindow* frame = GetParent();
    const int display = wxDisplay::GetFromWindow(frame);
    const wxRect work = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const wxRect f = frame->GetScreenRect();
    const wxSize size = GetSize();
    const platform::Point at =
        view::PlaceBeside({f.GetLeft(), f.GetTop(), f.GetRight() + 1, f.GetBottom() + 1},
                          {size.GetWidth(), size.GetHeight()},
                          {work.GetLeft(), work.GetTop(), work.GetRight() + 1, work.GetBottom() + 1});
    Move(at.x, at.y);
  }
  m_offset = -1;  // shown afresh
  Follow();
  // The keyboard stays in the main window, where the caret is moved.
  ShowWithoutActivating();
  m_follow.Start(kFollowMs);
}

void CInspectorWindow::Follow() {
  if (!m_editor || !m_image) return;
  const int offset = std::clamp(m_editor->GetCaretOffset(), 0, std::max(0, m_image->Length()));
  const std::size_t have = static_cast<std::size_t>(std::max(0, m_image->Length() - offset));
  std::vector<std::uint8_t> bytes(m_image->Data() + offset, m_image->Data() + offset + std::min(have, kMaxBytes));
  if (offset == m_offset && bytes == m_shownBytes) return;  // nothing new: a value being typed stays
  m_shownBytes = bytes;
  ShowAt(offset);
}

void CInspectorWindow::ShowAt(int offset) {
  m_offset = offset;
  m_address->SetLabel(ToWxTr(res::TEXT_INSPECTOR_ADDRESS) + wxS(": ") +
                      ToWx(view::HexNumber(static_cast<std::uint32_t>(offset), m_image->Length() > 0x10000 ? 6 : 4)));
  const auto rows = view::InspectorRows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    m_values[i]->ChangeValue(ToWx(view::InspectText(rows[i].field, m_image->Data(),
                                                   static_cast<std::size_t>(m_image->Length()),
                                                   static_cast<std::size_t>(offset))));
  m_note->SetLabel(ToWxTr(res::TEXT_INSPECTOR_HINT));
}

std::vector<std::string> CInspectorWindow::ShownValues() const {
  std::vector<std::string> v;
  for (const wxTextCtrl* t : m_values) v.push_back(FromWx(t->GetValue()));
  return v;
}

bool CInspectorWindow::EnterValue(std::size_t row, const std::string& text) {
  if (row >= m_values.size()) return false;
  m_values[row]->ChangeValue(ToWx(text));
  return Commit(row);
}

bool CInspectorWindow::Commit(std::size_t row) {
  if (!m_editor || !m_image || m_offset < 0) return false;
  const auto bytes = view::ParseInspectValue(view::InspectorRows()[row].field, FromWx(m_values[row]->GetValue()));
  // While an operation runs the editor is read-only, and so is this.
  const bool fits = bytes && m_offset + static_cast<int>(bytes->size()) <= m_image->Length();
  if (!fits || m_editor->IsReadOnly() ||
      !m_image->Write(m_offset, bytes->data(), static_cast<int>(bytes->size()))) {
    wxBell();
    m_note->SetLabel(ToWxTr(res::TEXT_INSPECTOR_BAD_VALUE));
    return false;
  }
  m_shownBytes.clear();
  Follow();
  return true;
}

}  // namespace tavro::view::wx
