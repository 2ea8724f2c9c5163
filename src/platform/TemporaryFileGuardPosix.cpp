// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/TemporaryFileGuard.h"

namespace tavro::platform {
namespace {

constexpr int kGuarded[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t g_caught = 0;
char g_tempPath[4096];
std::atomic<bool> g_active{false};
struct sigaction g_old[std::size(kGuarded)] {};

extern "C" void OnSignalDuringWrite(int sig) {
  if (g_caught != 0) {
    ::unlink(g_tempPath);
    ::_exit(128 + sig);
  }
  g_caught = sig;
}

}  // namespace

TemporaryFileGuard::TemporaryFileGuard(const std::filesystem::path& temp) {
  const std::string s = temp.string();
  if (s.size() >= sizeof g_tempPath || g_active.exchange(true)) return;
  std::memcpy(g_tempPath, s.c_str(), s.size() + 1);
  g_caught = 0;
  struct sigaction sa {};
  sa.sa_handler = OnSignalDuringWrite;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < std::size(kGuarded); ++i) {
    ::sigaction(kGuarded[i], &sa, &g_old[i]);
    if (g_old[i].sa_handler == SIG_IGN) ::sigaction(kGuarded[i], &g_old[i], nullptr);
  }
  m_holds = true;
}

bool TemporaryFileGuard::Caught() const { return m_holds && g_caught != 0; }

void TemporaryFileGuard::Release() {
  if (!m_holds) return;
  m_holds = false;
  const int sig = g_caught;
  for (std::size_t i = 0; i < std::size(kGuarded); ++i) ::sigaction(kGuarded[i], &g_old[i], nullptr);
  g_caught = 0;
  g_active.store(false);
  if (sig != 0) ::raise(sig);
}

}  // namespace tavro::platform
