// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance guard on POSIX systems: an flock on a file.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/InstanceLock.h"

namespace tavro::platform {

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
  m_lock = fd;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (m_lock != kNone) ::close(static_cast<int>(m_lock));  // closing the last descriptor drops the lock
  m_lock = kNone;
}

}  // namespace tavro::platform
