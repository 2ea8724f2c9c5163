// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DeviceLock.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tavro::platform {
namespace {

struct Holder {
#ifdef _WIN32
  HANDLE handle = nullptr;
  ~Holder() {
    if (handle) ::CloseHandle(handle);
  }
#else
  int fd = -1;
  ~Holder() {
    if (fd >= 0) ::close(fd);  // releases the flock
  }
#endif
};

std::mutex g_mutex;
std::map<std::string, std::weak_ptr<Holder>> g_held;

// The lock's identity: the full path, so that the same relative name in two
// folders (two simulated chips) is two locks, as two files are for flock. A
// device path (\\?\hid#...) is full already.
std::string FullPath(const std::string& given) {
  if (given.rfind("\\\\", 0) == 0) return given;
  std::error_code ec;
  const std::filesystem::path full =
      std::filesystem::absolute(std::filesystem::path(std::u8string(given.begin(), given.end())), ec)
          .lexically_normal();
  if (ec) return given;
  const std::u8string u = full.u8string();
  return std::string(u.begin(), u.end());
}

#ifdef _WIN32
// Object names may not hold backslashes and are limited in length: the full
// path's case-folded FNV-1a hash names it.
std::wstring ObjectName(const std::string& fullPath) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : fullPath) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
    h = (h ^ c) * 1099511628211ull;
  }
  wchar_t buf[64];
  swprintf(buf, 64, L"Local\\tavro-device-%016llx", static_cast<unsigned long long>(h));
  return buf;
}
#endif

}  // namespace

DeviceLockGrant AcquireDeviceLock(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  DeviceLockGrant grant;
  const std::string key = FullPath(path);
  if (auto held = g_held[key].lock()) {
    grant.result = LockResult::Acquired;
    grant.token = held;
    return grant;
  }
  auto holder = std::make_shared<Holder>();
#ifdef _WIN32
  // The named object's existence is the lock: it lives until the last
  // handle to it closes, in whichever thread that happens.
  holder->handle = ::CreateMutexW(nullptr, FALSE, ObjectName(key).c_str());
  if (holder->handle == nullptr) return grant;
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    grant.result = LockResult::Busy;
    return grant;
  }
#else
  holder->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (holder->fd < 0) return grant;
  int rc;
  do {
    rc = ::flock(holder->fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    grant.result = errno == EWOULDBLOCK ? LockResult::Busy : LockResult::Failed;
    return grant;
  }
#endif
  g_held[key] = holder;
  grant.result = LockResult::Acquired;
  grant.fresh = true;
  grant.token = holder;
  return grant;
}

}  // namespace tavro::platform
