// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wx/WxControlHost.h"

namespace tavro::platform::wx {
namespace {

// A free function, because the wxWindow base needs the style before any member exists. Options
// 0x5, for example, add wxVSCROLL and wxALWAYS_SHOW_SB.
long HostStyle(unsigned options, long extra) {
  long style = wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | extra;
  if (options & WxControlHost::kVScroll) style |= wxVSCROLL;
  if (options & WxControlHost::kHScroll) style |= wxHSCROLL;
  if (options & WxControlHost::kScrollAlwaysShown) style |= wxALWAYS_SHOW_SB;
  return style;
}

}  // namespace

// The base window is built before m_adapter, so the adapter is given a window that already exists.
WxControlHost::WxControlHost(wxWindow* parent, wxWindowID id, ControlHandler* handler,
                             const wxPoint& pos, const wxSize& size, unsigned options,
                             long extraStyle)
    : wxWindow(parent, id, pos, size, HostStyle(options, extraStyle)), m_adapter(this, handler) {}

WxControlHost::~WxControlHost() = default;

}  // namespace tavro::platform::wx
