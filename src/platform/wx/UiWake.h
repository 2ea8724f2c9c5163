// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wakes the user-interface thread to run a task as soon as it can.
//
// wx's own CallAfter is handled among the toolkit's low-priority idle work,
// after pending paints and layout, which adds a few hundred microseconds to
// every progress step between a worker's post and its handling. On GTK the task is instead put on
// GLib's main loop at high priority; on Windows it is a window message (which
// modal loops serve too), with the timers and repaints that are due served
// after each task; elsewhere CallAfter is used.
#include <functional>
#include <memory>

class wxEvtHandler;

namespace tavro::platform::wx {

class UiWake {
 public:
  // task runs on the user-interface thread; owner is the CallAfter fallback.
  UiWake(wxEvtHandler& owner, std::function<void()> task);
  ~UiWake();  // pending wakes after this run nothing
  UiWake(const UiWake&) = delete;
  UiWake& operator=(const UiWake&) = delete;

  // Any thread.
  void Wake();

  struct Shared;  // the task, and whether it may still run

 private:
  wxEvtHandler& m_owner;
  std::shared_ptr<Shared> m_shared;
};

}  // namespace tavro::platform::wx
