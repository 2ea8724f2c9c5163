// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/CmdCommon.h"
#include "cli/Commands.h"
#include "cli/Report.h"
#include "dumpfile/Checksum.h"

namespace tavro::cli {
namespace {

struct Sums {
  std::string crc32, sha256;
};

Sums Compute(const std::vector<std::uint8_t>& bytes) {
  return {dumpfile::Crc32Hex(dumpfile::Crc32(bytes.data(), bytes.size())),
          dumpfile::DigestHex(dumpfile::Sha256(bytes.data(), bytes.size()))};
}

// The same two lines on stdout (checksum) and on stderr (after a read), so
// they compare at a glance.
void PrintSums(std::FILE* to, const Sums& s) {
  std::fprintf(to, "CRC-32  %s\nSHA-256 %s\n", s.crc32.c_str(), s.sha256.c_str());
}

}  // namespace

int RunChecksum(CliHost& host, const DataOptions& options, int wanted) {
  if (const auto failed = ReadWholeChip(host, wanted)) return *failed;
  const Sums s = Compute(host.Image());
  SaySuccess("read");
  if (options.json)
    PrintJson(ChipObject("checksum", EXIT_OK).Str("crc32", s.crc32).Str("sha256", s.sha256));
  else
    PrintSums(stdout, s);
  return EXIT_OK;
}

void PrintReadChecksums(const std::vector<std::uint8_t>& bytes) { PrintSums(stderr, Compute(bytes)); }

}  // namespace tavro::cli
