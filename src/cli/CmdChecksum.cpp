// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/CmdCommon.h"
#include "cli/Commands.h"
#include "cli/Report.h"
#include "dumpfile/Checksum.h"

namespace tavro::cli {
namespace {

using Sums = dumpfile::ChecksumTexts;

Sums Compute(const std::vector<std::uint8_t>& bytes) { return dumpfile::ComputeChecksums(bytes.data(), bytes.size()); }

// The same two lines on stdout (checksum) and on stderr (after a read), so
// they compare at a glance.
void PrintSums(std::FILE* to, const Sums& s) {
  std::fprintf(to, "CRC-32  %s\nSHA-256 %s\n", s.crc32.c_str(), s.sha256.c_str());
}

// checksum's further lines, after the two: the desktop's checksums dialog
// shows the same values.
void PrintMoreSums(std::FILE* to, const Sums& s) {
  std::fprintf(to, "CRC-16  %s\nSUM-8   %s (two's complement %s)\nSUM-16  %s (two's complement %s)\n",
               s.crc16.c_str(), s.sum8.c_str(), s.sum8Complement.c_str(), s.sum16.c_str(),
               s.sum16Complement.c_str());
}

}  // namespace

int RunChecksum(CliHost& host, const DataOptions& options, int wanted) {
  if (const auto failed = ReadWholeChip(host, wanted)) return *failed;
  const Sums s = Compute(host.Image());
  SaySuccess("read");
  if (options.json)
    PrintJson(ChipObject("checksum", EXIT_OK)
                  .Str("crc32", s.crc32)
                  .Str("sha256", s.sha256)
                  .Str("crc16", s.crc16)
                  .Str("sum8", s.sum8)
                  .Str("sum8_complement", s.sum8Complement)
                  .Str("sum16", s.sum16)
                  .Str("sum16_complement", s.sum16Complement));
  else {
    PrintSums(stdout, s);
    PrintMoreSums(stdout, s);
  }
  return EXIT_OK;
}

void PrintReadChecksums(const std::vector<std::uint8_t>& bytes) { PrintSums(stderr, Compute(bytes)); }

}  // namespace tavro::cli
