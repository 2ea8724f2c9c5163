// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wx/WxMessageBox.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "platform/Desktop.h"
#include "platform/wx/WxText.h"
#include "res/Resources.h"

namespace tavro::platform::wx {
namespace {
using platform::wx::FromWx;
using platform::wx::ToWx;
using platform::wx::ToWxTr;

// Called at the start of ShowMessageBox, before the dialog is built; while it is empty, nothing is
// reported.
BoxObserver g_observer;
// The innermost box now in ShowModal, or null. It points at a dialog on ShowMessageBox's stack, so
// it must be reset before that function returns.
wxDialog* g_shown = nullptr;

// Bits 4 to 7 of the style select the icon. An empty id means no icon, and the box is then laid
// out with text alone.
wxArtID IconFor(unsigned style) {
  switch (style & 0xF0) {
    case platform::box::IconError: return wxString::FromAscii(wxART_ERROR);
    case platform::box::IconQuestion: return wxString::FromAscii(wxART_QUESTION);
    case platform::box::IconWarning: return wxString::FromAscii(wxART_WARNING);
    case platform::box::IconInformation: return wxString::FromAscii(wxART_INFORMATION);
    default: return {};
  }
}

}  // namespace

void SetBoxObserver(BoxObserver observer) {
  g_observer = std::move(observer);
}

// Ends the modal loop, so the waiting ShowMessageBox call resumes with this answer. It still
// passes through the mapping there: CancelChosen sent to a Yes/No box comes back as NoChosen.
bool AnswerShownBox(int answer) {
  if (!g_shown) return false;
  g_shown->EndModal(answer);
  return true;
}

int ShowMessageBox(wxWindow* parent, const std::string& text, const std::string& caption,
                   unsigned style) {
  if (g_observer) g_observer(text, caption, style, parent ? FromWx(parent->GetLabel()) : std::string());
  wxDialog dlg(parent, wxID_ANY, ToWx(caption), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  const wxArtID art = IconFor(style);
  if (!art.empty())
    top->Add(new wxStaticBitmap(&dlg, wxID_ANY, wxArtProvider::GetBitmap(art, wxString::FromAscii(wxART_MESSAGE_BOX))), 0,
             wxALL | wxALIGN_TOP, 12);
  auto* label = new wxStaticText(&dlg, wxID_ANY, ToWx(text));
  // Wrapped before SetSizerAndFit, so that the dialog is sized for the broken lines.
  label->Wrap(360);
  top->Add(label, 1, wxALL | wxALIGN_CENTER_VERTICAL, 12);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  // The low four bits are one value naming the button set, so they are compared whole and not
  // tested bit by bit.
  const bool yesNo = (style & 0x0F) == platform::box::YesNo;
  const bool okCancel = (style & 0x0F) == platform::box::OkCancel;
  const bool saveDiscard = (style & 0x0F) == platform::box::SaveDiscardCancel;
  auto add = [&](int id, std::string_view caption) {
    auto* b = new wxButton(&dlg, id, ToWxTr(caption));
    // id is captured by value because the parameter is gone by the time the button is clicked; dlg
    // outlives its child buttons.
    b->Bind(wxEVT_BUTTON, [&dlg, id](wxCommandEvent&) { dlg.EndModal(id); });
    buttons->Add(b, 0, wxALL, 4);
    return b;
  };
  wxButton* first = nullptr;
  if (saveDiscard) {
    first = add(platform::box::YesChosen, res::TEXT_BUTTON_SAVE);
    add(platform::box::NoChosen, res::TEXT_BUTTON_DONT_SAVE);
    add(platform::box::CancelChosen, res::TEXT_BUTTON_CANCEL);
    dlg.SetEscapeId(platform::box::CancelChosen);
  } else if (yesNo) {
    first = add(platform::box::YesChosen, res::TEXT_BUTTON_YES);
    add(platform::box::NoChosen, res::TEXT_BUTTON_NO);
    dlg.SetEscapeId(wxID_NONE);  // a Yes/No box has no Cancel: Escape does nothing
  } else {
    first = add(platform::box::OkChosen, res::TEXT_BUTTON_OK);
    if (okCancel) add(platform::box::CancelChosen, res::TEXT_BUTTON_CANCEL);
    // With OK alone, Escape gives the same answer as the button.
    dlg.SetEscapeId(okCancel ? platform::box::CancelChosen : platform::box::OkChosen);
  }
  first->SetDefault();
  first->SetFocus();
  dlg.SetAffirmativeId(first->GetId());
  auto* all = new wxBoxSizer(wxVERTICAL);
  all->Add(top, 1, wxEXPAND);
  all->Add(buttons, 0, wxALIGN_CENTER | wxBOTTOM, 8);
  dlg.SetSizerAndFit(all);
  dlg.CentreOnParent();
  // The modal loop keeps handling events, so a second box can open over this one. Restoring the
  // outer pointer lets AnswerShownBox reach the outer box again.
  wxDialog* previous = g_shown;
  g_shown = &dlg;
  int answer = dlg.ShowModal();
  g_shown = previous;
  // From here each answer is narrowed to one the box offers, whatever id ended the dialog.
  if (yesNo && answer != platform::box::YesChosen) answer = platform::box::NoChosen;
  if (saveDiscard && answer != platform::box::YesChosen && answer != platform::box::NoChosen)
    answer = platform::box::CancelChosen;
  if (!yesNo && !okCancel && !saveDiscard) answer = platform::box::OkChosen;
  if (okCancel && answer != platform::box::OkChosen) answer = platform::box::CancelChosen;
  return answer;
}

}  // namespace tavro::platform::wx
