// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch folder for the fuzz targets that touch files, made once per
// process and removed at exit, and whole-file reads.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace tavro::fuzz {

inline std::filesystem::path& ScratchDir() {
  static std::filesystem::path dir;
  return dir;
}

// name: the folder's prefix, e.g. "tavro-fuzz-dump".
inline void MakeScratchDir(const char* name) {
  std::string templ = (std::filesystem::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
  if (::mkdtemp(templ.data()) == nullptr) std::abort();
  ScratchDir() = templ;
  std::atexit([] {
    std::error_code ec;
    if (!ScratchDir().empty()) std::filesystem::remove_all(ScratchDir(), ec);
  });
}

inline std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tavro::fuzz
