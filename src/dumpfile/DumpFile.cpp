// SPDX-License-Identifier: GPL-3.0-or-later
#include "dumpfile/DumpFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>

#include "platform/FileReplace.h"
#include "platform/FileStreams.h"
#include "platform/TemporaryFileGuard.h"

namespace tavro::dumpfile {
namespace fs = std::filesystem;
namespace {

std::string Describe(const fs::path& p) {
  const auto u = p.u8string();
  return "\"" + std::string(u.begin(), u.end()) + "\"";
}

std::mutex g_hookMutex;
std::function<void()> g_beforeRename;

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
      std::string(kTempMark) + std::to_string(platform::OwnProcessId()) + "-" + std::to_string(counter.fetch_add(1));
  const std::size_t limit = platform::FileNameLimit(target.parent_path());
  const std::string name = NameOf(target);
  const std::string stem = CutName(name, limit > suffix.size() ? limit - suffix.size() : 1);
  return target.parent_path() / FromUtf8(stem + suffix);
}

// Removes NAME.tmp-PID-N files of this target whose process has ended.
void RemoveStaleTemporaries(const fs::path& target) {
  const std::string name = NameOf(target);
  const std::size_t limit = platform::FileNameLimit(target.parent_path());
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
    if (pid == platform::OwnProcessId() || platform::ProcessRunning(pid)) continue;
    std::error_code rm;
    if (fs::is_regular_file(it->symlink_status(rm))) fs::remove(it->path(), rm);
  }
}

// "cannot write NAME: reason" for an errno value (EIO for none).
std::string CannotWrite(const std::string& name, int err) {
  return "cannot write " + name + ": " + std::strerror(err != 0 ? err : EIO);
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
  platform::UseBinaryMode(stream);
  errno = 0;
  const bool ok = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size()) &&
                  std::fflush(stream) == 0;
  if (!ok) return CannotWrite(name, errno);
  return {};
}

std::string WriteFileAtomic(const fs::path& given, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  // Written to a descriptor's name, or to a pipe or a device, the bytes go
  // as they come; nothing to rename.
  auto toStream = [&](int err) { return err == 0 ? std::string() : CannotWrite(Describe(given), err); };
  if (const int fd = platform::DescriptorOfName(given); fd >= 0) return toStream(platform::WriteAllTo(fd, bytes));
  // Through a link, replace the file it names, not the link.
  // A link may dangle (its file not made yet) or lead to another link:
  // follow it hop by hop, a bounded number of times so a loop ends.
  fs::path path = given;
  for (int hop = 0; hop < 40 && fs::is_symlink(path, ec); ++hop) {
    fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
    if (const int fd = platform::DescriptorOfName(path); fd >= 0) return toStream(platform::WriteAllTo(fd, bytes));
  }
  if (fs::is_symlink(path, ec)) return Describe(given) + " is a loop of links";
  if (fs::is_directory(path, ec)) return Describe(given) + " is a folder";
  const fs::file_status old = fs::status(path, ec);
  const bool existed = !ec && fs::exists(old);
  if (existed && platform::IsStreamFile(old)) return toStream(platform::WriteToStreamFile(path, bytes));
  if (existed && !fs::is_regular_file(old)) return Describe(given) + " is not a regular file";
  // Refused as a shell redirection would refuse it: a file the user may not
  // open for writing.
  if (existed) {
    if (const int err = platform::WriteAccessError(path); err != 0) return CannotWrite(Describe(given), err);
  }
  const fs::path where = path.has_parent_path() ? path : fs::path(".") / path;
  RemoveStaleTemporaries(where);
  const fs::path temp = TempNameFor(where);
  platform::TemporaryFileGuard guard(temp);
  std::FILE* f = platform::OpenNewFile(temp);
  if (!f) return "cannot create a file next to " + Describe(path) + ": " + std::strerror(errno);
  // errno is taken only from the call that failed: the looks at the target
  // above leave ENOENT behind for a file not made yet.
  int ioErr = 0;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (!ok) ioErr = errno;
  if (ok && existed) platform::CopyOwnerAndMode(f, temp, path);
  if (ok && !platform::FlushToDisk(f)) {
    ok = false;
    ioErr = errno;
  }
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    ioErr = errno;
  }
  if (!ok) {
    fs::remove(temp, ec);
    return CannotWrite(Describe(path), ioErr);
  }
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
  const std::string why = platform::RenameOver(temp, path);
  if (why.empty()) return {};
  fs::remove(temp, ec);
  return "cannot replace " + Describe(path) + why;
}

LoadedDump LoadDumpStream(std::FILE* stream, std::size_t capacity, const std::string& name) {
  LoadedDump out;
  platform::UseBinaryMode(stream);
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
  std::FILE* f = platform::OpenPath(path, "rb");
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
