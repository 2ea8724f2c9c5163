// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CmdCommon.h"

#include <algorithm>
#include <cstdio>

#include "cli/Report.h"
#include "cli/RunOp.h"
#include "ops/ChipSelection.h"
#include "res/Resources.h"

namespace tavro::cli {

// Shared steps of the chip commands: read the chip into the host's image, then describe the result
// as JSON or a success line. Both descriptions take the chip's name and capacity from the current
// selection in ops.
std::optional<int> ReadWholeChip(CliHost& host, int wanted) {
  ops::WorkerReport report;
  if (const auto failed = RunOperation(host, ops::OpKind::Read, wanted, report)) return failed;
  // Callers take the image for the whole chip, so a wrong size ends the command here.
  if (host.Image().size() != ops::g_chipCapacity) {
    Error("internal error: the read returned the wrong size");
    return EXIT_TRANSFER;
  }
  return std::nullopt;
}

JsonObject ChipObject(const std::string& command, int exitCode) {
  JsonObject o;
  o.Str("command", command)
      .Num("exit", exitCode)
      .Str("chip", ChipName(ops::g_chipType))
      .Num("capacity", static_cast<std::int64_t>(ops::g_chipCapacity));
  return o;
}

void SaySuccess(const std::string& done) {
  Say(res::TEXT_STATE_SUCCESS, "success: " + ChipName(ops::g_chipType) + ", " + std::to_string(ops::g_chipCapacity) +
                  " bytes " + done);
}

std::string BytesText(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t max, bool spaced) {
  std::string out;
  // Clamps to the data: 10 bytes with at 8 and max 16 give two; at past the end gives an empty
  // string.
  const std::size_t end = std::min(bytes.size(), at + max);
  for (std::size_t i = at; i < end; ++i) {
    // Two hex digits and the NUL need three.
    char buf[4];
    std::snprintf(buf, sizeof buf, spaced ? "%02X" : "%02x", bytes[i]);
    if (spaced && i > at) out += ' ';
    out += buf;
  }
  return out;
}

}  // namespace tavro::cli
