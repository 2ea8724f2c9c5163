// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host window of a self-painted control: a plain wxWindow that takes
// every key (wxWANTS_CHARS), repaints whole on resize, has native scroll bars
// when asked, and forwards everything to its ControlHandler through a
// WxWindowAdapter. The control sees only Services().
#include <wx/window.h>

#include "platform/Control.h"
#include "platform/wx/WxWindowAdapter.h"

namespace tavro::platform::wx {

// The order of teardown, for every window that owns controls (the objects
// its host windows forward to: a status bar, an editor, a link): its
// destructor destroys its child windows first, before its members go, so
// that no host sends a destroy, focus or timer call into a control that is
// already gone. wx would destroy the children only in wxWindow's destructor,
// after the owner's members.
//
//   COwner::~COwner() { platform::wx::DestroyHostsFirst(*this); }
inline void DestroyHostsFirst(wxWindow& owner) { owner.DestroyChildren(); }

class WxControlHost : public wxWindow {
 public:
  enum : unsigned {
    kVScroll = 0x1,
    kHScroll = 0x2,
    kScrollAlwaysShown = 0x4,  // bars stay (greyed) when everything fits
  };

  WxControlHost(wxWindow* parent, wxWindowID id, ControlHandler* handler,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                unsigned options = 0, long extraStyle = 0);
  ~WxControlHost() override;

  Window& Services() { return m_adapter; }
  WxWindowAdapter& Adapter() { return m_adapter; }
  void SetHandler(ControlHandler* handler) { m_adapter.SetHandler(handler); }

  bool AcceptsFocus() const override { return true; }
  bool AcceptsFocusFromKeyboard() const override { return true; }

 private:
  WxWindowAdapter m_adapter;
};

}  // namespace tavro::platform::wx
