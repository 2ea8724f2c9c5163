// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutDialog.h"

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "app/Profile.h"
#include "platform/wx/WxControlHost.h"
#include "platform/wx/WxDrawContext.h"
#include "platform/wx/WxText.h"
#include "res/Resources.h"

namespace tavro::app {
namespace {
using platform::wx::FromWxColour;
using platform::wx::ToWx;
using platform::wx::ToWxTr;

// Horizontal values scale by DIALOG_BASE_X and vertical ones by DIALOG_BASE_Y, so a control's
// width must never go through the Y conversion.
wxRect Pixels(const res::DialogControlRes& c) {
  return wxRect(res::DluToPixelsX(c.x, res::DIALOG_BASE_X), res::DluToPixelsY(c.y, res::DIALOG_BASE_Y),
                res::DluToPixelsX(c.cx, res::DIALOG_BASE_X), res::DluToPixelsY(c.cy, res::DIALOG_BASE_Y));
}

// The host takes every key for its control, Tab included, which the link
// has no use for: Tab and Shift+Tab go on to the box's next or previous
// control, as they do from 确定. Bound after the host's own handler, this
// one sees the key first.
void PassTabOn(wxWindow& host) {
  host.Bind(wxEVT_KEY_DOWN, [&host](wxKeyEvent& e) {
    if (e.GetKeyCode() != WXK_TAB || e.ControlDown() || e.AltDown()) {
      e.Skip();
      return;
    }
    host.Navigate(e.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
  });
}

}  // namespace

CAboutDialog::CAboutDialog(wxWindow* owner, const Profile& profile)
    : wxDialog(owner, wxID_ANY, ToWxTr(res::AboutTemplate().caption), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  const res::DialogRes& t = res::AboutTemplate();
  SetFont(wxFontInfo(res::DIALOG_FONT_POINTS).FaceName(ToWx(res::DIALOG_FONT_FACE)));
  // The template's places are 96-dpi pixels; they grow with the screen's
  // resolution as the fonts do.
  SetClientSize(FromDIP(wxSize(res::DluToPixelsX(t.cx, res::DIALOG_BASE_X), res::DluToPixelsY(t.cy, res::DIALOG_BASE_Y))));
  const platform::FontDesc linkFont{std::string(res::DIALOG_FONT_FACE), -12};
  for (const auto& c : t.controls) {
    const wxRect dip = Pixels(c);
    const wxRect r(FromDIP(dip.GetPosition()), FromDIP(dip.GetSize()));
    switch (c.kind) {
      case res::CtlKind::Icon: {
        const wxBitmap& bmp = platform::wx::LookupBitmap(c.text);
        if (bmp.IsOk()) new wxStaticBitmap(this, wxID_ANY, bmp, r.GetPosition(), wxSize(32, 32));
        break;
      }
      case res::CtlKind::Text: {
        auto* text = new wxStaticText(this, wxID_ANY, ToWxTr(c.text), r.GetPosition(), r.GetSize(),
                                      wxST_NO_AUTORESIZE | wxALIGN_LEFT);
        text->Wrap(r.GetWidth());
        // The fallback for 宋体 is taller than 宋体: never cut the last line
        // (underscores sit below the baseline).
        const wxSize best = text->GetBestSize();
        if (best.GetHeight() > r.GetHeight()) text->SetSize(r.GetWidth(), best.GetHeight());
        break;
      }
      case res::CtlKind::Link: {
        controls::CLinkLabel& link = c.id == res::IDC_HOME_LINK ? m_wndHomeLink : m_wndSecondLink;
        const std::string address = profile.Setting(c.id == res::IDC_HOME_LINK ? res::SETTING_MAIN_ADDRESS
                                                                                : res::SETTING_SECOND_ADDRESS);
        auto* host = new platform::wx::WxControlHost(this, c.id, &link, r.GetPosition(), r.GetSize(), 0,
                                                     wxTRANSPARENT_WINDOW);
        link.SetBackgroundColor(FromWxColour(GetBackgroundColour()));
        // Bound with its defaults: sized to its caption, underlined, and,
        // having no address of its own, opening the one it shows.
        link.Attach(&host->Services(), address, controls::SS_LEFT | controls::SS_NOTIFY, linkFont);
        PassTabOn(*host);
        break;
      }
      case res::CtlKind::EtchedLine:
        new wxStaticLine(this, wxID_ANY, r.GetPosition(), wxSize(r.GetWidth(), 2), wxLI_HORIZONTAL);
        break;
      case res::CtlKind::DefButton: {
        auto* ok = new wxButton(this, wxID_OK, ToWxTr(c.text), r.GetPosition(), r.GetSize());
        ok->SetDefault();
        ok->SetFocus();
        break;
      }
      case res::CtlKind::EditBox:
        break;
    }
  }
  SetEscapeId(wxID_OK);
  CentreOnParent();
}

// Members die after this body but before the wxDialog base, which deletes remaining children;
// hosts left until then would outlive the labels they point to.
CAboutDialog::~CAboutDialog() {
  m_wndHomeLink.Detach();
  m_wndSecondLink.Detach();
  platform::wx::DestroyHostsFirst(*this);
}

}  // namespace tavro::app
