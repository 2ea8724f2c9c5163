// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SharedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavro::platform {
namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return "cannot " + what + " '" + path + "': " + std::strerror(errno);
}

int LockWaiting(int fd, int how) {
  int r;
  do r = ::flock(fd, how);
  while (r != 0 && errno == EINTR);
  return r;
}

bool WriteAll(int fd, const char* data, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t put = at >= 0 ? ::pwrite(fd, data, size, at) : ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
    if (at >= 0) at += put;
  }
  return true;
}

}  // namespace

AppendFile::~AppendFile() {
  if (m_file != -1) ::close(static_cast<int>(m_file));
}

bool AppendFile::Open(const std::string& path, const std::string& header, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = SystemError("open the log", path);
    return false;
  }
  if (!header.empty()) {
    struct stat st {};
    const bool locked = LockWaiting(fd, LOCK_EX) == 0;
    bool ok = locked && ::fstat(fd, &st) == 0;
    if (ok && st.st_size == 0) ok = WriteAll(fd, header.data(), header.size(), -1);
    if (!ok) error = SystemError("write the log's header to", path);
    if (locked) ::flock(fd, LOCK_UN);
    if (!ok) {
      ::close(fd);
      return false;
    }
  }
  m_file = fd;
  return true;
}

bool AppendFile::Append(const std::string& line) {
  if (m_file == -1) return false;
  ssize_t put;
  do put = ::write(static_cast<int>(m_file), line.data(), line.size());
  while (put < 0 && errno == EINTR);
  return put == static_cast<ssize_t>(line.size());
}

bool UpdateLockedFile(const std::string& path, bool create,
                      const std::function<std::optional<std::string>(const std::string&)>& update,
                      std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
  if (fd < 0) {
    error = SystemError("open", path);
    return false;
  }
  // flock belongs to the open file, so two threads of one process that
  // each open the file wait for each other as two processes do.
  if (LockWaiting(fd, LOCK_EX) != 0) {
    error = SystemError("lock", path);
    ::close(fd);
    return false;
  }
  std::string contents;
  char buf[4096];
  bool ok = true;
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buf, sizeof buf, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = SystemError("read", path);
      ok = false;
    }
    if (got <= 0) break;
    contents.append(buf, static_cast<std::size_t>(got));
    at += got;
  }
  if (ok) {
    if (const std::optional<std::string> next = update(contents)) {
      ok = WriteAll(fd, next->data(), next->size(), 0) && ::ftruncate(fd, static_cast<off_t>(next->size())) == 0 &&
           ::fsync(fd) == 0;
      if (!ok) error = SystemError("write", path);
    }
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return ok;
}

}  // namespace tavro::platform
