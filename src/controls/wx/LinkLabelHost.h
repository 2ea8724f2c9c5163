// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wx window of a CLinkLabel: a control host placed where the dialog's
// static text would be, attached at once with its caption, static style
// (SS_CENTER, SS_RIGHT, SS_CENTERIMAGE) and font, as the dialog's control
// binding attaches the static. The caption shows on the parent's
// background colour. It never takes the keyboard focus.
//
//   auto* host = new LinkLabelHost(dialog, wxID_ANY, &m_link, "www.example.com",
//                                  SS_LEFT, wxPoint(x, y), wxSize(w, h));
#include <string>

#include <wx/font.h>

#include "controls/LinkLabel.h"
#include "platform/Font.h"
#include "platform/wx/WxControlHost.h"

namespace tavro::controls::wx {

// A font description of a wx font (negative height: character height in
// pixels at the fonts' resolution).
platform::FontDesc FontDescOf(const wxFont& font);

class LinkLabelHost : public platform::wx::WxControlHost {
 public:
  // font: the static's font; invalid takes the parent's.
  LinkLabelHost(wxWindow* parent, wxWindowID id, CLinkLabel* link, const std::string& caption,
                unsigned style, const wxPoint& pos, const wxSize& size,
                const wxFont& font = wxNullFont);
  ~LinkLabelHost() override;

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void OnDestroyWindow(wxWindowDestroyEvent& e);
  void Release();

  CLinkLabel* m_link;
};

}  // namespace tavro::controls::wx
