// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/wx/LinkLabelHost.h"

#include <cmath>

#include "platform/wx/WxDrawContext.h"

namespace tavro::controls::wx {

// Attaches a caller's link control to a wx child window, pointing to it but never deleting it. The
// constructor passes on the background colour, then attaches the control with caption, style and
// font. Release detaches it, called by the destroy event or the destructor, whichever comes first;
// the cleared m_link makes a second call do nothing. Font sizes turn from points into pixels: 9 pt
// at 96 dpi gives a height of -12.
platform::FontDesc FontDescOf(const wxFont& font) {
  platform::FontDesc desc;
  if (!font.IsOk()) return desc;
  desc.face = font.GetFaceName().utf8_string();
  desc.height = -static_cast<int>(
      std::lround(font.GetFractionalPointSize() * platform::wx::FontDpi() / 72.0));
  desc.weight = font.GetNumericWeight();
  desc.italic = font.GetStyle() != wxFONTSTYLE_NORMAL;
  desc.underline = font.GetUnderlined();
  desc.strikeOut = font.GetStrikethrough();
  return desc;
}

LinkLabelHost::LinkLabelHost(wxWindow* parent, wxWindowID id, CLinkLabel* link,
                             const std::string& caption, unsigned style, const wxPoint& pos,
                             const wxSize& size, const wxFont& font)
    : WxControlHost(parent, id, link, pos, size), m_link(link) {
  Bind(wxEVT_DESTROY, &LinkLabelHost::OnDestroyWindow, this);
  if (!m_link) return;
  const wxColour ground = parent ? parent->GetBackgroundColour() : GetBackgroundColour();
  if (ground.IsOk()) m_link->SetBackgroundColor(platform::Rgb(ground.Red(), ground.Green(), ground.Blue()));
  const wxFont& base = font.IsOk() ? font : (parent ? parent->GetFont() : GetFont());
  m_link->Attach(&Services(), caption, style, FontDescOf(base));
}

LinkLabelHost::~LinkLabelHost() {
  Unbind(wxEVT_DESTROY, &LinkLabelHost::OnDestroyWindow, this);
  Release();
}

void LinkLabelHost::OnDestroyWindow(wxWindowDestroyEvent& e) {
  e.Skip();
  // Destroy events of child windows propagate up to this handler too, so only the host's own event
  // may detach the link.
  if (e.GetEventObject() == this) Release();
}

void LinkLabelHost::Release() {
  if (m_link) m_link->Detach();
  m_link = nullptr;
}

}  // namespace tavro::controls::wx
