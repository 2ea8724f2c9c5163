// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/wx/ChecksumDialog.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/wx/WxText.h"
#include "res/Resources.h"

namespace tavro::view::wx {
namespace {
using platform::wx::ToWx;
using platform::wx::ToWxTr;

// The values' own ids, so that a test can find them: 2000 + row.
constexpr int kValueId = 2000;
constexpr int kCopyId = 2100;
}  // namespace

CChecksumDialog::CChecksumDialog(wxWindow* parent, const view::ChecksumView& values)
    : wxDialog(parent, wxID_ANY, ToWxTr(res::TEXT_CHECKSUMS_TITLE), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_values(values) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, ToWx(m_values.scope)), 0, wxALL, 10);
  auto* grid = new wxFlexGridSizer(3, 6, 8);
  grid->AddGrowableCol(1);
  const wxFont mono(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE));
  for (std::size_t i = 0; i < m_values.rows.size(); ++i) {
    const view::ChecksumRow& row = m_values.rows[i];
    grid->Add(new wxStaticText(this, wxID_ANY, ToWx(row.label)), 0, wxALIGN_CENTER_VERTICAL);
    // Read-only but selectable, so a part can be copied too. SHA-256 needs
    // its 64 digits in view.
    auto* value = new wxTextCtrl(this, kValueId + static_cast<int>(i), ToWx(row.value), wxDefaultPosition,
                                 wxDefaultSize, wxTE_READONLY);
    value->SetFont(mono);
    const wxSize digits = value->GetTextExtent(wxString('0', row.value.size() > 8 ? 64 : 8));
    value->SetMinSize(wxSize(digits.GetWidth() + FromDIP(40), -1));  // the entry's own margins
    grid->Add(value, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    auto* copy = new wxButton(this, kCopyId + static_cast<int>(i), ToWxTr(res::TEXT_BUTTON_COPY));
    copy->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { Copy(i); });
    grid->Add(copy, 0, wxALIGN_CENTER_VERTICAL);
  }
  top->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  auto* close = new wxButton(this, wxID_CANCEL, ToWxTr(res::TEXT_BUTTON_CLOSE));
  close->SetDefault();
  top->Add(close, 0, wxALIGN_RIGHT | wxALL, 10);
  SetEscapeId(wxID_CANCEL);
  SetSizerAndFit(top);
  CentreOnParent();
  close->SetFocus();
}

void CChecksumDialog::Copy(std::size_t row) {
  if (row >= m_values.rows.size() || !wxTheClipboard->Open()) return;
  wxTheClipboard->SetData(new wxTextDataObject(ToWx(m_values.rows[row].value)));
  wxTheClipboard->Close();
}

}  // namespace tavro::view::wx
