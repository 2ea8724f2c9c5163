// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wx window of the owner-drawn status bar: a control host whose paint,
// timer and mouse input go to CPaneStatusBar. Besides what every host
// forwards it passes the middle button and the right double click on (the
// bar forwards all ten mouse messages to its owner), tells the bar whether
// the top-level window is maximised (no size grip then), and tells it when
// the window is destroyed. It never takes the keyboard focus.
//
//   auto* host = new StatusBarHost(frame, &bar, wxSize(width, 22));
//   bar.CreateBar(&host->Services(), texts, ids, count, SBPS_STRETCH);
#include "frame/PaneStatusBar.h"
#include "platform/wx/WxControlHost.h"

namespace tavro::frame::wx {

class StatusBarHost : public platform::wx::WxControlHost {
 public:
  StatusBarHost(wxWindow* parent, CPaneStatusBar* bar, const wxSize& size = wxDefaultSize,
                wxWindowID id = wxID_ANY);
  ~StatusBarHost() override;

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void OnMouse(wxMouseEvent& e);
  void OnDestroyWindow(wxWindowDestroyEvent& e);

  CPaneStatusBar* m_bar;
};

}  // namespace tavro::frame::wx
