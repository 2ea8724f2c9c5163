// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrivateFolder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

namespace tavro::platform {

#ifdef _WIN32

namespace fs = std::filesystem;

// Keeps whole files in one folder: Open makes or accepts the folder and returns the object, or
// null with the reason in error, and the other methods then work on names inside it. WriteWhole
// fills a side file named with ".tmp" and renames it over the target, so a reader does not meet a
// half-written file under the real name. On Windows each call joins the name to m_path; elsewhere
// names are resolved against m_handle, the descriptor whose owner and mode Open checked, so moving
// or replacing the path later does not redirect them.
std::unique_ptr<PrivateFolder> PrivateFolder::Open(const std::string& path, std::string& error) {
  std::error_code ec;
  if (path.empty()) {
    error = "no folder named";
    return nullptr;
  }
  fs::create_directory(path, ec);
  // Decides for both a new and an existing folder, which is why the result of create_directory is
  // not looked at. symlink_status does not follow links, so a link to a folder is refused.
  if (!fs::is_directory(fs::symlink_status(path, ec))) {
    error = "is no folder";
    return nullptr;
  }
  return std::unique_ptr<PrivateFolder>(new PrivateFolder(path, -1));
}

PrivateFolder::~PrivateFolder() = default;

// Gives at most limit bytes as stored, line ends included. An empty file yields an empty string; a
// missing one, or one that is not a regular file, yields nullopt.
std::optional<std::string> PrivateFolder::Read(const std::string& name, std::size_t limit) const {
  const fs::path p = fs::path(m_path) / name;
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(p, ec))) return std::nullopt;
  std::ifstream f(p, std::ios::binary);
  if (!f) return std::nullopt;
  std::string text(limit, '\0');
  f.read(text.data(), static_cast<std::streamsize>(limit));
  // The string was made limit bytes long for reading; this cuts it to what arrived.
  text.resize(static_cast<std::size_t>(f.gcount()));
  return text;
}

void PrivateFolder::Remove(const std::string& name) const {
  std::error_code ec;
  fs::remove(fs::path(m_path) / name, ec);
}

bool PrivateFolder::WriteWhole(const std::string& name, std::string_view text, std::string& error) const {
  const fs::path out = fs::path(m_path) / name, tmp = fs::path(m_path) / (name + ".tmp");
  std::error_code ec;
  // _O_EXCL below fails on an existing file, so a leftover has to go first.
  fs::remove(tmp, ec);
  // Text mode: the lines end as Windows' do, which the readers expect.
  const int fd = ::_wopen(tmp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    error = "cannot make " + tmp.string();
    return false;
  }
  // In text mode the returned count leaves out the added carriage returns: "a\n" stores 3 bytes
  // but returns 2, which matches text.size().
  const bool written = ::_write(fd, text.data(), static_cast<unsigned>(text.size())) ==
                       static_cast<int>(text.size());
  ::_close(fd);
  if (!written) {
    error = "cannot write " + tmp.string();
    return false;
  }
  // A file another program has open cannot be replaced: while a reader has
  // the last one open, try again shortly (bounded).
  for (int attempt = 0; attempt < 200; ++attempt) {
    // 200 tries with 5 ms between them give up after about a second; ec keeps the last failure for
    // the message.
    fs::rename(tmp, out, ec);
    if (!ec) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  error = "cannot replace " + out.string() + ": " + ec.message();
  return false;
}

#else

namespace {
// Reads errno, so it must be called before anything else that may change it.
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

std::unique_ptr<PrivateFolder> PrivateFolder::Open(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no folder named";
    return nullptr;
  }
  // Made here, it is the user's alone from the first moment; one that was
  // there already is checked like any other.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = Reason("cannot make it");
    return nullptr;
  }
  // The checks below use this descriptor rather than the path, so the folder examined is the one
  // used later.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOTDIR ? std::string("is no folder") : Reason("cannot open it");
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = Reason("cannot examine it");
  } else if (!S_ISDIR(st.st_mode)) {
    error = "is no folder";
  } else if (st.st_uid != ::geteuid()) {
    error = "belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = std::string("others may write in it (mode ") + mode + "; make it with mode 0700)";
  } else {
    // The object now owns fd and closes it in its destructor; the refusals above fall through to
    // the close below.
    return std::unique_ptr<PrivateFolder>(new PrivateFolder(path, fd));
  }
  ::close(fd);
  return nullptr;
}

PrivateFolder::~PrivateFolder() {
  if (m_handle >= 0) ::close(m_handle);
}

// Returns nullopt when the name cannot be opened, is a link or is not a regular file; an empty
// file gives an empty string. A read error ends the loop with the bytes read so far.
std::optional<std::string> PrivateFolder::Read(const std::string& name, std::size_t limit) const {
  // Not blocking: a FIFO left there must not stop the caller.
  const int fd = ::openat(m_handle, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    text.emplace();
    char buffer[4096];
    while (text->size() < limit) {
      // Caps the last piece at the limit: with a limit of 5000, full reads ask for 4096 and then
      // 904 bytes.
      const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - text->size()));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text->append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

// With flags 0 this removes a file or a link itself, not a folder; a missing name passes silently.
void PrivateFolder::Remove(const std::string& name) const { ::unlinkat(m_handle, name.c_str(), 0); }

bool PrivateFolder::WriteWhole(const std::string& name, std::string_view text, std::string& error) const {
  const std::string tmp = name + ".tmp";
  // Whatever is left at the temporary name (a file from an earlier failure,
  // a link) goes, not what it points to; the new file is made afresh.
  ::unlinkat(m_handle, tmp.c_str(), 0);
  const int fd = ::openat(m_handle, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = Reason(("cannot make " + m_path + "/" + tmp).c_str());
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take less than asked, so the loop continues from done until everything is out or
    // an error stops it.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close runs here only after a full write, and its failure counts as a failed write, since some
  // file systems report errors that late. The branch below closes fd only for a short write, so it
  // is closed once either way.
  const bool written = done == text.size() && ::close(fd) == 0;
  if (!written) {
    error = Reason(("cannot write " + m_path + "/" + tmp).c_str());
    if (done != text.size()) ::close(fd);
    ::unlinkat(m_handle, tmp.c_str(), 0);
    return false;
  }
  // Both names lie in the same folder, so the rename replaces the old file in one step.
  if (::renameat(m_handle, tmp.c_str(), m_handle, name.c_str()) != 0) {
    error = Reason(("cannot replace " + m_path + "/" + name).c_str());
    ::unlinkat(m_handle, tmp.c_str(), 0);
    return false;
  }
  return true;
}

#endif

}  // namespace tavro::platform
