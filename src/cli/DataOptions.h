// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options for the data commands: read-back after a write, every
// difference, file formats and --json.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dumpfile/DumpFormat.h"

namespace tavro::cli {

struct DataOptions {
  bool verifyAfterWrite = false;                   // --verify, -V
  bool all = false;                                // --all
  std::optional<std::size_t> limit;                // --limit N (0: no bound)
  std::optional<dumpfile::DumpFormat> format;      // --format; else by extension, then content
  std::optional<std::uint8_t> fill;                // --fill BYTE: what a file does not give
  unsigned recordSize = 16;                        // --record-size 16|32
  bool json = false;                               // --json
};

// Takes argv[i] (and the value after it) when it is one of these options.
// 0: not one of them; 1: taken (i moved past a separate value); 2: bad, with
// error set.
int ParseDataOption(int& i, int argc, char** argv, DataOptions& options, std::string& error);

// Which commands take which option; empty when command may have them.
std::string CheckDataOptions(const std::string& command, const DataOptions& options);

// The format read's file is written in: --format, else by its extension.
dumpfile::DumpFormat FormatFor(const DataOptions& options, const std::string& file);

}  // namespace tavro::cli
