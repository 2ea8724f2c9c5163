// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance guard on Windows: a named mutex.
#include "platform/InstanceLock.h"
#include "platform/win/WinApi.h"

namespace tavro::platform {

// Takes the lock by creating a named mutex whose mere existence, not its ownership, marks a
// running instance; the handle stays in m_lock until Release() closes it.
InstanceLock::Result InstanceLock::Acquire(const std::string&, const std::string& name) {
  Release();
  HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
  if (!h) return Result::Unavailable;
  // CreateMutexA also succeeds for an existing name, so the last error has to tell the two cases
  // apart.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    return Result::HeldElsewhere;
  }
  m_lock = reinterpret_cast<std::intptr_t>(h);
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (m_lock != kNone) CloseHandle(reinterpret_cast<HANDLE>(m_lock));
  m_lock = kNone;
}

}  // namespace tavro::platform
