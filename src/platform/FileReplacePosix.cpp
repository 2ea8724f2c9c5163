// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/FileReplace.h"

namespace tavro::platform {

// Wraps the POSIX calls a caller chains to swap a file: create the new one exclusively, copy the
// rights through its descriptor, flush and fsync it, then rename. No state is kept between the
// calls, so the caller carries the stream and the paths from step to step. The process and
// name-limit queries serve the choice of a temporary name.
unsigned long OwnProcessId() { return static_cast<unsigned long>(::getpid()); }

bool ProcessRunning(unsigned long pid) {
  // Zero would address the caller's own process group, and a larger value would turn negative as a
  // pid_t.
  if (pid == 0 || pid > 0x7FFFFFFFul) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::size_t FileNameLimit(const std::filesystem::path& folder) {
  const long n = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  // pathconf returns -1 on an error or when there is no limit; both fall back to 255.
  return n > 16 ? static_cast<std::size_t>(n) : 255;
}

int WriteAccessError(const std::filesystem::path& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return errno;
  return 0;
}

std::FILE* OpenNewFile(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wbx"); }

void CopyOwnerAndMode(std::FILE* f, const std::filesystem::path&, const std::filesystem::path& like) {
  struct stat st {};
  if (::stat(like.c_str(), &st) != 0) return;
  const int fd = ::fileno(f);
  struct stat now {};
  // Owner and group are tried together first, then the group alone, where uid -1 leaves the owner
  // unchanged.
  if (::fstat(fd, &now) == 0 && (now.st_uid != st.st_uid || now.st_gid != st.st_gid)) {
    // Failing both, the file stays the user's own, as a new file would be.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && now.st_gid != st.st_gid &&
        ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
    }
  }
  (void)::fchmod(fd, st.st_mode & 07777);  // after chown, which clears set-id bits
}

bool FlushToDisk(std::FILE* f) { return std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0; }

std::string RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  return ec ? ": " + ec.message() : std::string();
}

}  // namespace tavro::platform
