// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>

#include "platform/StopSignals.h"

namespace tavro::platform {
namespace {

volatile std::sig_atomic_t g_signal = 0;
const char* g_notice = "";
std::size_t g_noticeLength = 0;

extern "C" void OnStopSignal(int sig) {
  if (g_signal != 0) ::_exit(128 + sig);
  g_signal = sig;
  if (::write(2, g_notice, g_noticeLength) < 0) {
    // Nothing to do in a handler when stderr is gone.
  }
}

}  // namespace

void InstallStopHandlers(const char* notice) {
  g_notice = notice;
  g_noticeLength = std::strlen(notice);
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_IGN) ::sigaction(sig, &sa, nullptr);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

int StopSignal() { return g_signal; }

void StopHandlersDone() {}

}  // namespace tavro::platform
