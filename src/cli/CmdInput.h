// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The FILE of write and verify, read and made ready against the chip found.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliHost.h"
#include "cli/DataOptions.h"
#include "dumpfile/DumpFormat.h"

namespace tavro::cli {

struct PreparedInput {
  std::vector<std::uint8_t> image;  // the chip's capacity: what to write or compare with
  dumpfile::DumpFormat format = dumpfile::DumpFormat::Binary;
  std::size_t compared = 0;         // of image, the bytes the file stands for
  bool chipRead = false;            // host.Image() holds the chip, read to merge a part
};

// Reads file (standard input for "-", called inName) by --format, its name or
// its content and says what a script should know: a longer or shorter raw
// file, a record file that gives part of the chip. An empty input, or records
// without data, is refused (EXIT_USAGE, nothing sent to the chip). Without
// --fill, the bytes a record file does not give keep the chip's contents:
// the chip is read first (chipRead) and the file's bytes put over it, so a
// verify compares only the bytes given. nullopt when ready, else the exit
// status, the failure said.
std::optional<int> PrepareInput(CliHost& host, const DataOptions& options, bool writing, const std::string& file,
                                const std::string& inName, int wanted, PreparedInput& in);

}  // namespace tavro::cli
