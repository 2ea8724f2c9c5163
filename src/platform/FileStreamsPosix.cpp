// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/FileStreams.h"

namespace tavro::platform {

// Sorts out output targets that must be written in place and writes to them. A name that stands
// for an open descriptor is turned into its number for WriteAllTo; other stream files are opened
// by path, and WriteToStreamFile sends their bytes through the same loop. Errors come back as
// errno values.
int DescriptorOfName(const std::filesystem::path& path) {
  const std::string s = path.string();
  if (s == "/dev/stdout") return 1;
  if (s == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string pre = prefix;
    // "/dev/fd/12" gives 12; the limit of seven digits keeps std::stoi within int.
    if (s.rfind(pre, 0) == 0 && s.size() > pre.size() && s.size() - pre.size() < 8 &&
        s.find_first_not_of("0123456789", pre.size()) == std::string::npos)
      return std::stoi(s.substr(pre.size()));
  }
  return -1;
}

int WriteAllTo(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A pipe may take only part of the bytes, so each pass resumes at done.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

bool IsStreamFile(const std::filesystem::file_status& status) {
  return std::filesystem::is_fifo(status) || std::filesystem::is_character_file(status);
}

int WriteToStreamFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = WriteAllTo(fd, bytes);
  // A close error is reported only when the write succeeded, so the first failure wins.
  if (::close(fd) != 0 && err == 0) return errno;
  return err;
}

std::FILE* OpenPath(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

void UseBinaryMode(std::FILE*) {}

}  // namespace tavro::platform
