// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The single-instance guard: a lock that the kernel holds for this process
// and drops when it ends, however it ends. On POSIX systems an flock on a
// file in the given folder (the file itself may stay behind; only the lock
// counts, so an old pid in it never refuses a start); on Windows a named
// mutex.
#include <cstdint>
#include <string>

namespace tavro::platform {

class InstanceLock {
 public:
  enum class Result { Acquired, HeldElsewhere, Unavailable };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock called name in folder (ignored on Windows). Unavailable:
  // the lock could not be made at all (the caller decides what that means).
  Result Acquire(const std::string& folder, const std::string& name);
  void Release();
  bool Held() const;

 private:
  static constexpr std::intptr_t kNone = -1;
  // The mutex's handle on Windows, the locked file's descriptor elsewhere
  // (InstanceLockWin.cpp, InstanceLockPosix.cpp).
  std::intptr_t m_lock = kNone;
};

}  // namespace tavro::platform
