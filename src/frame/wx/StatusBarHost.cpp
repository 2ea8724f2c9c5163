// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/wx/StatusBarHost.h"

#include <optional>

#include <wx/toplevel.h>

#include "platform/Keys.h"
#include "platform/wx/WxDrawContext.h"

namespace tavro::frame::wx {

// Feeds a CPaneStatusBar the window events that the WxControlHost base does not forward. The
// constructor binds the extra mouse events and the destroy event, and gives the bar a query that
// captures this host. OnMouse turns each bound event into a platform message in logical
// coordinates. Teardown runs through OnDestroyWindow or the destructor, whichever comes first: it
// withdraws the query, so the bar cannot call a dead host, and then calls the bar's OnDestroy.
StatusBarHost::StatusBarHost(wxWindow* parent, CPaneStatusBar* bar, const wxSize& size,
                             wxWindowID id)
    : WxControlHost(parent, id, bar, wxDefaultPosition, size), m_bar(bar) {
  for (auto type : {wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK})
    Bind(type, &StatusBarHost::OnMouse, this);
  Bind(wxEVT_DESTROY, &StatusBarHost::OnDestroyWindow, this);
  if (m_bar) {
    m_bar->SetParentZoomedQuery([this] {
      auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
      return top && top->IsMaximized();
    });
  }
}

StatusBarHost::~StatusBarHost() {
  // A parent deleting its children sends the destroy event only after this
  // part of the object is gone: let go here, and take the handlers back.
  for (auto type : {wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DCLICK})
    Unbind(type, &StatusBarHost::OnMouse, this);
  Unbind(wxEVT_DESTROY, &StatusBarHost::OnDestroyWindow, this);
  // Still set only if OnDestroyWindow has not run, so the bar is told once.
  if (m_bar) {
    m_bar->SetParentZoomedQuery(nullptr);
    m_bar->OnDestroy();
  }
}

void StatusBarHost::OnMouse(wxMouseEvent& e) {
  e.Skip();
  if (!m_bar) return;
  unsigned flags = platform::wx::MouseKeyFlags(e);
  std::optional<platform::MouseMessage> message;
  const wxEventType t = e.GetEventType();
  if (t == wxEVT_MIDDLE_DOWN) {
    message = platform::MouseMessage::MiddleDown;
    // The flags give the button state after the event: set for a press or double click, cleared
    // for a release.
    flags |= platform::mouse::MiddleButton;
  } else if (t == wxEVT_MIDDLE_UP) {
    message = platform::MouseMessage::MiddleUp;
    flags &= ~platform::mouse::MiddleButton;
  } else if (t == wxEVT_MIDDLE_DCLICK) {
    message = platform::MouseMessage::MiddleDoubleClick;
    flags |= platform::mouse::MiddleButton;
  } else if (t == wxEVT_RIGHT_DCLICK) {
    message = platform::MouseMessage::RightDoubleClick;
    flags |= platform::mouse::RightButton;
  }
  if (message)
    m_bar->OnMouseMessage(*message, flags, platform::wx::DeviceScaleOf(this).ToLogical(platform::Point{e.GetX(), e.GetY()}));
}

void StatusBarHost::OnDestroyWindow(wxWindowDestroyEvent& e) {
  e.Skip();
  // Destroy events of child windows propagate up to here and must not detach the bar.
  if (e.GetEventObject() != this || !m_bar) return;
  m_bar->SetParentZoomedQuery(nullptr);
  m_bar->OnDestroy();
  m_bar = nullptr;
}

}  // namespace tavro::frame::wx
