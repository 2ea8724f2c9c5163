// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CAboutDialog: template 100 — the icon, the product line, the version, the
// maker's two addresses as links (their default settings: each opens the
// address it shows), the note on the programmer, and OK.
#include <wx/dialog.h>

#include "controls/LinkLabel.h"

namespace tavro::app {

class Profile;

class CAboutDialog : public wxDialog {
 public:
  CAboutDialog(wxWindow* owner, const Profile& profile);
  ~CAboutDialog() override;

 private:
  controls::CLinkLabel m_wndSecondLink;
  controls::CLinkLabel m_wndHomeLink;
};

}  // namespace tavro::app
