// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stop signals while a temporary file exists (TemporaryFileGuardPosix.cpp;
// on Windows the guard does nothing). While a guard holds, SIGINT, SIGTERM
// or SIGHUP only notes itself: the writer then removes the file and hands
// the signal on. A second one removes the file from the handler and ends
// the process at once with status 128 + signal. A signal the process ignores
// (nohup, a background job) stays ignored.
#include <filesystem>

namespace tavro::platform {

class TemporaryFileGuard {
 public:
  // Guards the file at temp. One guard holds at a time in a process; a
  // second one, or a path too long for the handler's copy, holds nothing.
  explicit TemporaryFileGuard(const std::filesystem::path& temp);
  ~TemporaryFileGuard() { Release(); }
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

  // A stop signal arrived while this guard held.
  bool Caught() const;
  // Puts the earlier handlers back and raises a signal caught meanwhile.
  void Release();

 private:
  bool m_holds = false;
};

}  // namespace tavro::platform
