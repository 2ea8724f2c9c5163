// SPDX-License-Identifier: GPL-3.0-or-later
#include <io.h>

#include <csignal>
#include <cstring>

#include "platform/StopSignals.h"
#include "platform/win/WinApi.h"

namespace tavro::platform {
namespace {

volatile std::sig_atomic_t g_signal = 0;
const char* g_notice = "";
unsigned g_noticeLength = 0;
HANDLE g_done = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int sig = (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ? SIGINT : SIGTERM;
  if (g_signal != 0) ::ExitProcess(128 + sig);
  g_signal = sig;
  (void)::_write(2, g_notice, g_noticeLength);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The process ends when this returns: give the operation its stop
    // (Windows allows about five seconds).
    if (g_done) ::WaitForSingleObject(g_done, 4500);
  }
  return TRUE;
}

}  // namespace

void InstallStopHandlers(const char* notice) {
  g_notice = notice;
  g_noticeLength = static_cast<unsigned>(std::strlen(notice));
  g_done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopSignal() { return g_signal; }

void StopHandlersDone() {
  if (g_done) ::SetEvent(g_done);
}

}  // namespace tavro::platform
