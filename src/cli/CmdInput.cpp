// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CmdInput.h"

#include <algorithm>
#include <cstdio>

#include "cli/CmdCommon.h"
#include "cli/Report.h"
#include "cli/Terminal.h"
#include "ops/ChipSelection.h"

namespace tavro::cli {
namespace {

unsigned long long Count(std::uintmax_t n) { return static_cast<unsigned long long>(n); }

}  // namespace

std::optional<int> PrepareInput(CliHost& host, const DataOptions& o, bool writing, const std::string& file,
                                const std::string& inName, int wanted, PreparedInput& in) {
  using dumpfile::DumpFormat;
  const std::size_t capacity = ops::g_chipCapacity;
  const std::string chipName = ChipName(ops::g_chipType);
  const char* chip = chipName.c_str();
  dumpfile::LoadedInput dump =
      file == "-" ? dumpfile::LoadDumpStreamAs(stdin, capacity, o.format, inName)
                  : dumpfile::LoadDumpAs(PathFromUtf8(file), capacity, o.format);
  if (dump.looksLike)
    return Usage(dump.error + "; use --format " + dumpfile::DumpFormatName(*dump.looksLike) + ", or --format bin to " +
                 (writing ? "write" : "compare") + " it as bytes");
  if (!dump.error.empty()) return Usage(dump.error);
  const bool records = dump.format != DumpFormat::Binary;
  if (dump.fileSize == 0) {
    // A failed download piped in must not blank a chip: that is erase's work.
    Error(inName + (records ? " holds no data records" : " is empty") +
          (writing ? "; nothing was written ('erase' blanks the chip)" : "; nothing to compare"));
    return EXIT_USAGE;
  }
  const char* done = writing ? "written" : "compared";
  if (dump.longer && dump.sizeKnown)
    std::fprintf(stderr, "tavro-cli: warning: %s holds %llu bytes; only the first %u (the %s) are %s\n",
                 inName.c_str(), Count(dump.fileSize), unsigned(capacity), chip, done);
  else if (dump.longer)
    std::fprintf(stderr, "tavro-cli: warning: %s holds more than %u bytes; only the first %u (the %s) are %s\n",
                 inName.c_str(), unsigned(capacity), unsigned(capacity), chip, done);
  in.format = dump.format;
  in.compared = capacity;
  const std::uint8_t fill = o.fill.value_or(0xFF);
  if (!records && dump.fileSize < capacity) {
    // A raw file stands for the chip from its first byte: the rest is the fill.
    std::fill(dump.bytes.begin() + static_cast<std::ptrdiff_t>(dump.fileSize), dump.bytes.end(), fill);
    std::fprintf(stderr, "tavro-cli: note: %s holds %llu bytes; the other %llu of the %s count as %s\n",
                 inName.c_str(), Count(dump.fileSize), Count(capacity - dump.fileSize), chip,
                 Hex(fill, 2).c_str());
  } else if (records && dump.fileSize < capacity) {
    const std::uintmax_t other = capacity - dump.fileSize;
    if (o.fill) {
      for (std::size_t i = 0; i < capacity; ++i)
        if (!dump.given[i]) dump.bytes[i] = fill;
      std::fprintf(stderr, "tavro-cli: note: %s gives %llu of the %u bytes of the %s; the other %llu %s %s\n",
                   inName.c_str(), Count(dump.fileSize), unsigned(capacity), chip, Count(other),
                   writing ? "are written as" : "are compared with", Hex(fill, 2).c_str());
    } else {
      std::fprintf(stderr, "tavro-cli: note: %s gives %llu of the %u bytes of the %s; %s\n", inName.c_str(),
                   Count(dump.fileSize), unsigned(capacity), chip,
                   writing ? ("the other " + std::to_string(other) + " keep the chip's contents").c_str()
                           : "only those are compared");
      if (const auto failed = ReadWholeChip(host, wanted)) return failed;
      const std::vector<std::uint8_t>& now = host.Image();
      for (std::size_t i = 0; i < capacity; ++i)
        if (!dump.given[i]) dump.bytes[i] = now[i];
      in.chipRead = true;
      in.compared = dump.fileSize;
    }
  }
  in.image = std::move(dump.bytes);
  return std::nullopt;
}

}  // namespace tavro::cli
