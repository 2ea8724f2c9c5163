// SPDX-License-Identifier: GPL-3.0-or-later
#include "dumpfile/DumpFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavro::dumpfile {
namespace fs = std::filesystem;
namespace {

std::string Describe(const fs::path& p) {
  const auto u = p.u8string();
  return "\"" + std::string(u.begin(), u.end()) + "\"";
}

std::mutex g_hookMutex;
std::function<void()> g_beforeRename;

unsigned long ProcessId() {
#ifdef _WIN32
  return ::GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

bool ProcessAlive(unsigned long pid) {
#ifdef _WIN32
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return running;
#else
  if (pid == 0 || pid > 0x7FFFFFFFul) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

// Longest file name, in bytes, the folder's file system takes.
std::size_t NameLimit(const fs::path& folder) {
#ifdef _WIN32
  (void)folder;
  return 255;  // UTF-16 units; bytes of UTF-8 are never fewer
#else
  const long n = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return n > 16 ? static_cast<std::size_t>(n) : 255;
#endif
}

// The first at most max bytes of a UTF-8 name, cut before a character.
std::string CutName(const std::string& name, std::size_t max) {
  if (name.size() <= max) return name;
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}

std::string NameOf(const fs::path& p) {
  const auto u = p.filename().u8string();
  return std::string(u.begin(), u.end());
}

fs::path FromUtf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

constexpr const char* kTempMark = ".tmp-";

// NAME.tmp-PID-N beside the target: the process id tells a stale file from a
// live writer's. A name too long for that keeps only as much of NAME as fits:
// the target itself is never renamed.
fs::path TempNameFor(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  const std::string suffix =
      std::string(kTempMark) + std::to_string(ProcessId()) + "-" + std::to_string(counter.fetch_add(1));
  const std::size_t limit = NameLimit(target.parent_path());
  const std::string name = NameOf(target);
  const std::string stem = CutName(name, limit > suffix.size() ? limit - suffix.size() : 1);
  return target.parent_path() / FromUtf8(stem + suffix);
}

// Removes NAME.tmp-PID-N files of this target whose process has ended.
void RemoveStaleTemporaries(const fs::path& target) {
  const std::string name = NameOf(target);
  const std::size_t limit = NameLimit(target.parent_path());
  std::error_code ec;
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = NameOf(it->path());
    const std::size_t mark = entry.rfind(kTempMark);
    if (mark == std::string::npos || mark == 0) continue;
    const std::string stem = entry.substr(0, mark);
    // Ours for this target: the whole name, or the part of it that fits.
    if (stem != name && !(name.rfind(stem, 0) == 0 && name.size() + (entry.size() - mark) > limit &&
                          stem == CutName(name, stem.size())))
      continue;
    const std::string tail = entry.substr(mark + std::strlen(kTempMark));
    const std::size_t dash = tail.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 >= tail.size() ||
        tail.find_first_not_of("0123456789-") != std::string::npos ||
        tail.find('-', dash + 1) != std::string::npos || dash > 12)
      continue;
    const unsigned long pid = std::stoul(tail.substr(0, dash));
    if (pid == ProcessId() || ProcessAlive(pid)) continue;
    std::error_code rm;
    if (fs::is_regular_file(it->symlink_status(rm))) fs::remove(it->path(), rm);
  }
}

// While the temporary file exists, a stop signal only notes itself; the
// writer then removes the file and raises the signal again. A second one
// removes it from the handler and ends at once.
#ifndef _WIN32
constexpr int kGuarded[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t g_caught = 0;
char g_tempPath[4096];

extern "C" void OnSignalDuringWrite(int sig) {
  if (g_caught != 0) {
    ::unlink(g_tempPath);
    ::_exit(128 + sig);
  }
  g_caught = sig;
}

class SignalGuard {
 public:
  explicit SignalGuard(const fs::path& temp) {
    const std::string s = temp.string();
    if (s.size() >= sizeof g_tempPath || s_active.exchange(true)) return;
    std::memcpy(g_tempPath, s.c_str(), s.size() + 1);
    g_caught = 0;
    struct sigaction sa {};
    sa.sa_handler = OnSignalDuringWrite;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < std::size(kGuarded); ++i) {
      ::sigaction(kGuarded[i], &sa, &m_old[i]);
      // A signal the process ignores stays ignored (nohup, a background job).
      if (m_old[i].sa_handler == SIG_IGN) ::sigaction(kGuarded[i], &m_old[i], nullptr);
    }
    m_owner = true;
  }
  ~SignalGuard() { Release(); }
  bool Caught() const { return m_owner && g_caught != 0; }
  // Restores the handlers and hands on a signal caught meanwhile.
  void Release() {
    if (!m_owner) return;
    m_owner = false;
    const int sig = g_caught;
    for (std::size_t i = 0; i < std::size(kGuarded); ++i) ::sigaction(kGuarded[i], &m_old[i], nullptr);
    g_caught = 0;
    s_active.store(false);
    if (sig != 0) ::raise(sig);
  }

 private:
  static inline std::atomic<bool> s_active{false};
  struct sigaction m_old[std::size(kGuarded)] {};
  bool m_owner = false;
};
#else
class SignalGuard {
 public:
  explicit SignalGuard(const fs::path&) {}
  bool Caught() const { return false; }
  void Release() {}
};
#endif

bool FlushToDisk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifdef _WIN32
  return true;  // the rename below is done with MOVEFILE_WRITE_THROUGH
#else
  return ::fsync(::fileno(f)) == 0;
#endif
}

std::string ReplaceFile(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return "cannot replace " + Describe(to) + " (error " + std::to_string(::GetLastError()) + ")";
  return {};
#else
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return "cannot replace " + Describe(to) + ": " + ec.message();
  return {};
#endif
}

// The descriptor a /dev/stdout, /dev/fd/N or /proc/self/fd/N name stands for,
// or -1. Written through it, the bytes go where the shell sent them, at its
// offset (an append stays an append), instead of replacing the file.
int DescriptorName(const fs::path& p) {
#ifdef _WIN32
  (void)p;
  return -1;
#else
  const std::string s = p.string();
  if (s == "/dev/stdout") return 1;
  if (s == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string pre = prefix;
    if (s.rfind(pre, 0) == 0 && s.size() > pre.size() && s.size() - pre.size() < 8 &&
        s.find_first_not_of("0123456789", pre.size()) == std::string::npos)
      return std::stoi(s.substr(pre.size()));
  }
  return -1;
#endif
}

std::string WriteAllTo(int fd, const std::vector<std::uint8_t>& bytes, const std::string& name) {
#ifdef _WIN32
  (void)fd;
  (void)bytes;
  return "cannot write " + name;
#else
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "cannot write " + name + ": " + std::strerror(n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  return {};
#endif
}

// Refuses what a shell redirection would refuse: a file the user may not
// open for writing.
std::string CheckWritable(const fs::path& path, const fs::path& given) {
#ifdef _WIN32
  const DWORD attr = ::GetFileAttributesW(path.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
    return "cannot write " + Describe(given) + ": " + std::strerror(EACCES);
  return {};
#else
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return "cannot write " + Describe(given) + ": " + std::strerror(errno);
  return {};
#endif
}

// The old file's owner, group and mode onto the new one, as far as this
// user may set them (only root may give a file away; a group the user is
// in may be kept). Set before the rename, so no moment shows other rights.
void KeepOwnerAndMode(std::FILE* f, const fs::path& old) {
#ifdef _WIN32
  (void)f;
  (void)old;
#else
  struct stat st {};
  if (::stat(old.c_str(), &st) != 0) return;
  const int fd = ::fileno(f);
  struct stat now {};
  if (::fstat(fd, &now) == 0 && (now.st_uid != st.st_uid || now.st_gid != st.st_gid)) {
    // Failing both, the file stays the user's own, as a new file would be.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && now.st_gid != st.st_gid &&
        ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
    }
  }
  (void)::fchmod(fd, st.st_mode & 07777);  // after chown, which clears set-id bits
#endif
}

}  // namespace

namespace testing {
void SetBeforeRenameHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_beforeRename = std::move(hook);
}
}  // namespace testing

std::string WriteStream(std::FILE* stream, const std::vector<std::uint8_t>& bytes,
                        const std::string& name) {
#ifdef _WIN32
  _setmode(_fileno(stream), _O_BINARY);
#endif
  errno = 0;
  const bool ok = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size()) &&
                  std::fflush(stream) == 0;
  if (!ok) return "cannot write " + name + ": " + std::strerror(errno != 0 ? errno : EIO);
  return {};
}

std::string WriteFileAtomic(const fs::path& given, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  if (const int fd = DescriptorName(given); fd >= 0) return WriteAllTo(fd, bytes, Describe(given));
  // Through a link, replace the file it names, not the link.
  // A link may dangle (its file not made yet) or lead to another link:
  // follow it hop by hop, a bounded number of times so a loop ends.
  fs::path path = given;
  for (int hop = 0; hop < 40 && fs::is_symlink(path, ec); ++hop) {
    fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
    if (const int fd = DescriptorName(path); fd >= 0) return WriteAllTo(fd, bytes, Describe(given));
  }
  if (fs::is_symlink(path, ec)) return Describe(given) + " is a loop of links";
  if (fs::is_directory(path, ec)) return Describe(given) + " is a folder";
  const fs::file_status old = fs::status(path, ec);
  const bool existed = !ec && fs::exists(old);
#ifndef _WIN32
  if (existed && (fs::is_fifo(old) || fs::is_character_file(old))) {
    // A pipe or a device takes the bytes as they come; nothing to rename.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "cannot write " + Describe(given) + ": " + std::strerror(errno);
    std::string err = WriteAllTo(fd, bytes, Describe(given));
    if (::close(fd) != 0 && err.empty()) err = "cannot write " + Describe(given) + ": " + std::strerror(errno);
    return err;
  }
#endif
  if (existed && !fs::is_regular_file(old)) return Describe(given) + " is not a regular file";
  if (existed) {
    if (std::string err = CheckWritable(path, given); !err.empty()) return err;
  }
  const fs::path where = path.has_parent_path() ? path : fs::path(".") / path;
  RemoveStaleTemporaries(where);
  const fs::path temp = TempNameFor(where);
  SignalGuard guard(temp);
#ifdef _WIN32
  std::FILE* f = ::_wfopen(temp.c_str(), L"wb");
#else
  std::FILE* f = std::fopen(temp.c_str(), "wbx");
#endif
  if (!f) return "cannot create a file next to " + Describe(path) + ": " + std::strerror(errno);
  // errno is taken only from the call that failed: the looks at the target
  // above leave ENOENT behind for a file not made yet.
  int ioErr = 0;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (!ok) ioErr = errno;
  if (ok && existed) KeepOwnerAndMode(f, path);
  if (ok && !FlushToDisk(f)) {
    ok = false;
    ioErr = errno;
  }
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    ioErr = errno;
  }
  if (!ok) {
    fs::remove(temp, ec);
    return "cannot write " + Describe(path) + ": " + std::strerror(ioErr != 0 ? ioErr : EIO);
  }
#ifdef _WIN32
  if (existed) fs::permissions(temp, old.permissions(), ec);  // keep the file's mode
#endif
  {
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> lock(g_hookMutex);
      hook = g_beforeRename;
    }
    if (hook) hook();
  }
  if (guard.Caught()) {
    fs::remove(temp, ec);
    guard.Release();
    return "interrupted: " + Describe(given) + " was not written";
  }
  std::string err = ReplaceFile(temp, path);
  if (!err.empty()) fs::remove(temp, ec);
  return err;
}

LoadedDump LoadDumpStream(std::FILE* stream, std::size_t capacity, const std::string& name) {
  LoadedDump out;
#ifdef _WIN32
  _setmode(_fileno(stream), _O_BINARY);
#endif
  out.bytes.assign(capacity, 0xFF);
  const std::size_t got = capacity == 0 ? 0 : std::fread(out.bytes.data(), 1, capacity, stream);
  if (std::ferror(stream)) {
    out.error = "cannot read " + name + ": " + std::strerror(errno != 0 ? errno : EIO);
    out.bytes.clear();
    return out;
  }
  out.fileSize = got;
  if (got == capacity && std::fgetc(stream) != EOF) {
    // Not read to its end: a stream may never end (/dev/zero).
    out.longer = true;
    out.sizeKnown = false;
    out.fileSize = capacity + 1;
  }
  return out;
}

std::FILE* OpenForReading(const fs::path& path, std::string& error) {
#ifdef _WIN32
  std::FILE* f = ::_wfopen(path.c_str(), L"rb");
#else
  std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
  if (!f) error = "cannot open " + Describe(path) + ": " + std::strerror(errno);
  return f;
}

LoadedDump LoadDump(const fs::path& path, std::size_t capacity) {
  LoadedDump out;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // Only a file that is not there is called missing: a link loop or a
  // folder that may not be searched says so.
  if (ec && st.type() != fs::file_type::not_found) {
    out.error = "cannot open " + Describe(path) + ": " + ec.message();
    return out;
  }
  if (ec || !fs::exists(st)) {
    out.error = "cannot open " + Describe(path) + ": no such file";
    return out;
  }
  const bool stream = fs::is_fifo(st) || fs::is_character_file(st);
  if (!fs::is_regular_file(st) && !stream) {
    out.error = Describe(path) + " is not a regular file";
    return out;
  }
  if (stream && capacity == 0) return out;  // only looked at: a pipe is read once
  if (stream) {
    std::FILE* f = OpenForReading(path, out.error);
    if (!f) return out;
    out = LoadDumpStream(f, capacity, Describe(path));
    std::fclose(f);
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out.error = "cannot open " + Describe(path) + ": " + std::strerror(errno);
    return out;
  }
  out.bytes.assign(capacity, 0xFF);
  in.read(reinterpret_cast<char*>(out.bytes.data()), static_cast<std::streamsize>(capacity));
  const std::streamsize got = in.gcount();
  if (in.bad()) {
    out.error = "cannot read " + Describe(path);
    out.bytes.clear();
    return out;
  }
  out.fileSize = static_cast<std::uintmax_t>(got);
  if (static_cast<std::size_t>(got) == capacity) {
    in.clear();
    char extra;
    if (in.read(&extra, 1) && in.gcount() == 1) {
      out.longer = true;
      // A pseudo-file (/proc/...) reports size 0: count what reading gives.
      const auto size = fs::file_size(path, ec);
      if (!ec && size > capacity) {
        out.fileSize = size;
      } else {
        std::uintmax_t total = capacity + 1;
        char chunk[4096];
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0) total += static_cast<std::uintmax_t>(in.gcount());
        out.fileSize = total;
      }
    }
  }
  return out;
}

}  // namespace tavro::dumpfile
