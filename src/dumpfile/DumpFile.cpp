// SPDX-License-Identifier: GPL-3.0-or-later
#include "dumpfile/DumpFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tavro::dumpfile {
namespace fs = std::filesystem;
namespace {

std::string Describe(const fs::path& p) {
  const auto u = p.u8string();
  return "\"" + std::string(u.begin(), u.end()) + "\"";
}

// A name next to the target that no other writer picks.
fs::path TempNameFor(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();  // tells processes apart
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() ^ salt;
  fs::path name = target.filename();
  name += ".tmp-" + std::to_string(static_cast<unsigned long long>(stamp) % 1000000007ULL) + "-" +
          std::to_string(counter.fetch_add(1));
  return target.parent_path() / name;
}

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

}  // namespace

std::string WriteFileAtomic(const fs::path& given, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  // Through a link, replace the file it names, not the link.
  // A link may dangle (its file not made yet) or lead to another link:
  // follow it hop by hop, a bounded number of times so a loop ends.
  fs::path path = given;
  for (int hop = 0; hop < 40 && fs::is_symlink(path, ec); ++hop) {
    fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  if (fs::is_symlink(path, ec)) return Describe(given) + " is a loop of links";
  if (fs::is_directory(path, ec)) return Describe(given) + " is a folder";
  const fs::file_status old = fs::status(path, ec);
  const bool existed = !ec && fs::exists(old);
  if (existed && !fs::is_regular_file(old)) return Describe(given) + " is not a regular file";
  const fs::path temp = TempNameFor(path.has_parent_path() ? path : fs::path(".") / path);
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
  if (existed) fs::permissions(temp, old.permissions(), ec);  // keep the file's mode
  std::string err = ReplaceFile(temp, path);
  if (!err.empty()) fs::remove(temp, ec);
  return err;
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
  if (!fs::is_regular_file(st)) {
    out.error = Describe(path) + " is not a regular file";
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
      const auto size = fs::file_size(path, ec);
      out.fileSize = ec ? capacity + 1 : size;
    }
  }
  return out;
}

}  // namespace tavro::dumpfile
