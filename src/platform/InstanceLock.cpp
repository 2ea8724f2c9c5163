// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceLock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#endif

namespace tavro::platform {

InstanceLock::~InstanceLock() { Release(); }

#ifdef _WIN32

InstanceLock::Result InstanceLock::Acquire(const std::string&, const std::string& name) {
  Release();
  HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
  if (!h) return Result::Unavailable;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);
    return Result::HeldElsewhere;
  }
  m_handle = h;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (m_handle) CloseHandle(static_cast<HANDLE>(m_handle));
  m_handle = nullptr;
}

bool InstanceLock::Held() const { return m_handle != nullptr; }

#else

InstanceLock::Result InstanceLock::Acquire(const std::string& folder, const std::string& name) {
  Release();
  const std::string path = folder + "/" + name;
  // Close-on-exec: a browser started from the link must not inherit the
  // lock and keep a later start out after this program has ended.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Unavailable;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Result::HeldElsewhere : Result::Unavailable;
  }
  // The pid is for a person looking at the file; the lock alone decides.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::write(fd, pid.data(), pid.size());
  }
  m_fd = fd;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (m_fd >= 0) ::close(m_fd);  // closing the last descriptor drops the lock
  m_fd = -1;
}

bool InstanceLock::Held() const { return m_fd >= 0; }

#endif

}  // namespace tavro::platform
