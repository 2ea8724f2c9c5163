// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Interrupt.h"

#include <csignal>
#include <cstring>
#include <initializer_list>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tavro::cli {
namespace {

volatile std::sig_atomic_t g_signal = 0;

constexpr char kNotice[] =
    "\ntavro-cli: stopping at the next block (press Ctrl+C again to end at once)\n";

void Notice() {
#ifdef _WIN32
  (void)::_write(2, kNotice, sizeof kNotice - 1);
#else
  if (::write(2, kNotice, sizeof kNotice - 1) < 0) {
    // Nothing to do in a handler when stderr is gone.
  }
#endif
}

#ifdef _WIN32
HANDLE g_done = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int sig = (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ? SIGINT : SIGTERM;
  if (g_signal != 0) ::ExitProcess(128 + sig);
  g_signal = sig;
  Notice();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The process ends when this returns: give the operation its stop
    // (Windows allows about five seconds).
    if (g_done) ::WaitForSingleObject(g_done, 4500);
  }
  return TRUE;
}
#else
extern "C" void OnStopSignal(int sig) {
  if (g_signal != 0) ::_exit(128 + sig);
  g_signal = sig;
  Notice();
}
#endif

}  // namespace

void InstallStopHandlers() {
#ifdef _WIN32
  g_done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    // A signal ignored by whoever started the tool (nohup) stays ignored.
    if (old.sa_handler != SIG_IGN) ::sigaction(sig, &sa, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

int StopSignal() { return g_signal; }

void StopHandlersDone() {
#ifdef _WIN32
  if (g_done) ::SetEvent(g_done);
#endif
}

}  // namespace tavro::cli
