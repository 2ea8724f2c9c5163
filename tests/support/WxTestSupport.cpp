// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WxTestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include "platform/wx/WxDesktop.h"
#include "platform/wx/WxDrawContext.h"
#include "platform/wx/WxText.h"

namespace tavro::platform::wx {
namespace {

// Starts and stops wx for test programs and pumps its events until a condition holds. Failed wx
// assertions go through OnAssert() to one reporter kept for the whole process. StartWxForTests()
// comes first, and StopWxForTests() takes things down in reverse: desktop, drawing caches,
// application, toolkit.
AssertReporter& Reporter() {
  static AssertReporter r;
  return r;
}

void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg) {
  const std::string text = "wx assert " + FromWx(file) + ":" + std::to_string(line) + " in " +
                           FromWx(func) + ": " + FromWx(cond) + (msg.empty() ? "" : " - ") +
                           FromWx(msg);
  if (Reporter()) {
    Reporter()(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace

void PrepareToolkitEnvironment() {
  setenv("GTK_OVERLAY_SCROLLING", "0", 0);
  setenv("GDK_GL", "disable", 0);
  setenv("GSETTINGS_BACKEND", "memory", 0);
  setenv("NO_AT_BRIDGE", "1", 0);
}

void InstallAssertHandler(AssertReporter reporter) {
  Reporter() = std::move(reporter);
  wxSetAssertHandler(&OnAssert);
  // SetActiveTarget() returns the previous target, which now belongs to the caller; deleting null
  // is harmless.
  delete wxLog::SetActiveTarget(new wxLogStderr);
}

bool StartWxForTests(int& argc, char** argv, AssertReporter reporter) {
  PrepareToolkitEnvironment();
  // Set before wxEntryStart(), which uses the registered instance; wxEntryCleanup() deletes it.
  if (!wxTheApp) wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return false;
  InstallAssertHandler(std::move(reporter));
  if (!wxTheApp->CallOnInit()) return false;
  InstallWxDesktop();
  return true;
}

void StopWxForTests() {
  InstallDesktop(nullptr);
  // Cached drawing objects have to go while the toolkit is still up.
  ReleaseDrawingCaches();
  if (wxTheApp) wxTheApp->OnExit();
  wxEntryCleanup();
}

bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
  // The loops test pred before the deadline, so a condition that already holds succeeds even with
  // a timeout of 0.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
#ifdef __WXMSW__
  // Windows makes WM_PAINT and WM_TIMER only for a thread that waits for
  // messages, so here the pump waits, briefly, inside a loop of its own
  // (the tests run no main loop).
  wxEventLoopGuarantor loopIfNeeded;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    // Idle time, when no message came: deferred deletions, as wxGTK's yield.
    if (loop->DispatchTimeout(2) != 1 && wxTheApp) wxTheApp->ProcessIdle();
  }
#else
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    if (loop) {
      while (loop->Pending()) loop->Dispatch();
    } else if (wxTheApp) {
      // Without an active loop Yield() handles the queue; true makes a nested call return quietly
      // instead of asserting.
      wxTheApp->Yield(true);
    }
    // Keeps the wait from spinning and gives timers time to fall due.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
#endif
  return true;
}

}  // namespace tavro::platform::wx
