// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dump files: raw chip bytes, no header. Toolkit-free and portable; the
// desktop's load and save and the command-line tool share them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavro::dumpfile {

// Writes bytes to path so that the file either keeps its old contents or
// holds exactly bytes: a temporary file in the same folder, flushed, then
// renamed over the target. Empty result on success, else what went wrong.
std::string WriteFileAtomic(const std::filesystem::path& path,
                            const std::vector<std::uint8_t>& bytes);

struct LoadedDump {
  std::vector<std::uint8_t> bytes;  // exactly capacity bytes, 0xFF beyond the file
  std::uintmax_t fileSize = 0;
  bool longer = false;              // the file held more than capacity bytes
  std::string error;                // non-empty when the file could not be read
};

// The first capacity bytes of the file at path.
LoadedDump LoadDump(const std::filesystem::path& path, std::size_t capacity);

}  // namespace tavro::dumpfile
