// SPDX-License-Identifier: GPL-3.0-or-later
// The lock per device path on POSIX systems: flock on a descriptor of the
// node; by name, a socket bound to a name in the abstract namespace.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/DeviceLockOs.h"

namespace tavro::platform::detail {
namespace {

struct Holder {
  int fd = -1;      // the node, flocked
  int named = -1;   // the bound socket that holds the name
  ~Holder() {
    if (fd >= 0) ::close(fd);  // releases the flock
    if (named >= 0) ::close(named);  // frees the name
  }
};

// Opens and flocks path into holder; ENOENT is left to the caller.
LockResult FlockNode(const std::string& path, Holder& holder, int& error) {
  holder.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (holder.fd < 0) {
    error = errno;
    return LockResult::Failed;
  }
  int rc;
  do {
    rc = ::flock(holder.fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errno == EWOULDBLOCK ? LockResult::Busy : LockResult::Failed;
  return LockResult::Acquired;
}

// A name in the abstract socket namespace exists while its socket is open
// and belongs to one socket only; the kernel frees it when the process ends,
// however it ends.
LockResult BindName(const std::string& fullPath, Holder& holder) {
  char name[48];
  std::snprintf(name, sizeof name, "tavro-device-%016llx",
                static_cast<unsigned long long>(LockNameHash(fullPath, false)));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t n = std::strlen(name);
  std::memcpy(address.sun_path + 1, name, n);  // sun_path[0] = 0: abstract
  holder.named = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (holder.named < 0) return LockResult::Failed;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  if (::bind(holder.named, reinterpret_cast<const sockaddr*>(&address), length) != 0)
    return errno == EADDRINUSE ? LockResult::Busy : LockResult::Failed;
  return LockResult::Acquired;
}

}  // namespace

std::shared_ptr<void> LockNode(const std::string& path, const std::string&, LockResult& result) {
  auto holder = std::make_shared<Holder>();
  int error = 0;
  result = FlockNode(path, *holder, error);
  if (result != LockResult::Acquired) return nullptr;
  return holder;
}

std::shared_ptr<void> LockName(const std::string& path, const std::string& fullPath, LockResult& result) {
  auto holder = std::make_shared<Holder>();
  result = BindName(fullPath, *holder);
  if (result != LockResult::Acquired) return nullptr;
  // The file itself as well, when it is there: another name for it (a link)
  // still meets this lock.
  int error = 0;
  result = FlockNode(path, *holder, error);
  if (result == LockResult::Failed && error == ENOENT) result = LockResult::Acquired;
  if (result != LockResult::Acquired) return nullptr;
  return holder;
}

}  // namespace tavro::platform::detail
