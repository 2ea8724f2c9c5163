// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/wx/GoToDialog.h"

#include <algorithm>
#include <functional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/wx/WxText.h"
#include "res/Resources.h"

namespace tavro::view::wx {
namespace {
using platform::wx::FromWx;
using platform::wx::ToWx;
using platform::wx::ToWxTr;

// A dialog of a label, an entry, options, a line for the refusal and
// OK / Cancel; check says what is wrong with the entry (empty: nothing).
class SmallDialog : public wxDialog {
 public:
  SmallDialog(wxWindow* parent, std::string_view caption, std::string_view label, const std::string& text)
      : wxDialog(parent, wxID_ANY, ToWxTr(caption), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_sizer->Add(new wxStaticText(this, wxID_ANY, ToWxTr(label)), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_entry = new wxTextCtrl(this, wxID_ANY, ToWx(text), wxDefaultPosition, wxSize(FromDIP(240), -1), wxTE_PROCESS_ENTER);
    m_entry->SelectAll();
    m_sizer->Add(m_entry, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    m_options = new wxBoxSizer(wxVERTICAL);
    m_sizer->Add(m_options, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    m_error = new wxStaticText(this, wxID_ANY, wxString());
    m_sizer->Add(m_error, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    m_entry->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { TryAccept(); });
    m_entry->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_error->SetLabel(wxString()); });
  }

  void Finish(std::function<std::string()> check) {
    m_check = std::move(check);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, ToWxTr(res::TEXT_BUTTON_OK));
    auto* cancel = new wxButton(this, wxID_CANCEL, ToWxTr(res::TEXT_BUTTON_CANCEL));
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(cancel, 0, wxALL, 4);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryAccept(); });
    ok->SetDefault();
    m_sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 6);
    SetSizerAndFit(m_sizer);
    SetSize(std::max(GetSize().GetWidth(), FromDIP(300)), GetSize().GetHeight());
    CentreOnParent();
    m_entry->SetFocus();
  }

  wxBoxSizer* Options() { return m_options; }
  std::string Text() const { return FromWx(m_entry->GetValue()); }

 private:
  void TryAccept() {
    const std::string why = m_check ? m_check() : std::string();
    if (why.empty()) {
      EndModal(wxID_OK);
      return;
    }
    // The refusal may wrap: the dialog grows to hold it, keeping its width.
    const int width = GetClientSize().GetWidth();
    m_error->SetLabel(ToWx(why));
    m_error->Wrap(width - 20);
    const wxSize best = m_sizer->GetMinSize();
    SetClientSize(std::max(width, best.GetWidth()), best.GetHeight());
    Layout();
    m_entry->SetFocus();
    m_entry->SelectAll();
  }

  wxBoxSizer* m_sizer = nullptr;
  wxBoxSizer* m_options = nullptr;
  wxTextCtrl* m_entry = nullptr;
  wxStaticText* m_error = nullptr;
  std::function<std::string()> m_check;
};

}  // namespace

std::optional<int> AskGoToAddress(wxWindow* parent, int length) {
  SmallDialog dlg(parent, res::TEXT_GOTO_CAPTION, res::TEXT_GOTO_LABEL, std::string());
  auto* decimal = new wxCheckBox(&dlg, wxID_ANY, ToWxTr(res::TEXT_GOTO_DECIMAL));
  dlg.Options()->Add(decimal);
  std::optional<int> chosen;
  dlg.Finish([&] {
    const ParsedAddress a = ParseGoTo(dlg.Text(), decimal->GetValue(), length);
    chosen = a.offset;
    return a.error;
  });
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  return chosen;
}

std::optional<FindQuery> AskFindQuery(wxWindow* parent, const FindQuery& last) {
  SmallDialog dlg(parent, res::TEXT_FIND_CAPTION, res::TEXT_FIND_LABEL, last.text);
  auto* hex = new wxRadioButton(&dlg, wxID_ANY, ToWxTr(res::TEXT_FIND_HEX), wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP);
  auto* gbk = new wxRadioButton(&dlg, wxID_ANY, ToWxTr(res::TEXT_FIND_GBK));
  auto* ascii = new wxRadioButton(&dlg, wxID_ANY, ToWxTr(res::TEXT_FIND_ASCII));
  for (wxRadioButton* r : {hex, gbk, ascii}) dlg.Options()->Add(r, 0, wxBOTTOM, 2);
  (last.mode == FindMode::Gbk ? gbk : last.mode == FindMode::Ascii ? ascii : hex)->SetValue(true);
  FindQuery query;
  dlg.Finish([&] {
    query.text = dlg.Text();
    query.mode = gbk->GetValue() ? FindMode::Gbk : ascii->GetValue() ? FindMode::Ascii : FindMode::Hex;
    const ParsedFind p = ParseFind(query);
    return p.pattern ? std::string() : res::Tr(p.error);
  });
  if (dlg.ShowModal() != wxID_OK) return std::nullopt;
  return query;
}

}  // namespace tavro::view::wx
