// SPDX-License-Identifier: GPL-3.0-or-later
// The lock per device path on Windows: a named object per path.
#include <cwchar>

#include "platform/DeviceLockOs.h"
#include "platform/win/WinApi.h"

namespace tavro::platform::detail {
namespace {

struct Holder {
  HANDLE handle = nullptr;
  ~Holder() {
    if (handle) ::CloseHandle(handle);
  }
};

// Object names may not hold backslashes and are limited in length: the full
// path's case-folded hash names it.
std::wstring ObjectName(const std::string& fullPath) {
  wchar_t buf[64];
  swprintf(buf, 64, L"Local\\tavro-device-%016llx",
           static_cast<unsigned long long>(LockNameHash(fullPath, true)));
  return buf;
}

}  // namespace

std::shared_ptr<void> LockNode(const std::string&, const std::string& fullPath, LockResult& result) {
  // The named object's existence is the lock: it lives until the last
  // handle to it closes, in whichever thread that happens.
  auto holder = std::make_shared<Holder>();
  holder->handle = ::CreateMutexW(nullptr, FALSE, ObjectName(fullPath).c_str());
  if (holder->handle == nullptr) {
    result = LockResult::Failed;
    return nullptr;
  }
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    result = LockResult::Busy;
    return nullptr;
  }
  result = LockResult::Acquired;
  return holder;
}

// The named object needs no file: the same lock.
std::shared_ptr<void> LockName(const std::string& path, const std::string& fullPath, LockResult& result) {
  return LockNode(path, fullPath, result);
}

}  // namespace tavro::platform::detail
