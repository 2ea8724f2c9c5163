// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Report.h"

#include "device/AccessCheck.h"

#include <cstdio>

#include "device/ChipTable.h"
#include "res/Resources.h"

namespace tavro::cli {
namespace {
// Words the outcome of each step on stderr and maps it to an exit status. Error and Say both
// record what they print here, and Last hands it to the JSON fallback. The functions that take a
// result switch over it, say the matching text and return the status, staying silent with EXIT_OK
// on success so the command can go on.
LastMessage g_last;

// Results pending on stdout come out first, so a log of both streams
// (2>&1) reads in the order a terminal shows.
void FlushResults() { std::fflush(stdout); }
}  // namespace

void Error(const std::string& text) {
  g_last = {std::string(), text};
  FlushResults();
  std::fprintf(stderr, "tavro-cli: %s\n", text.c_str());
}

int Usage(const std::string& text) {
  Error(text);
  std::fprintf(stderr, "Try 'tavro-cli --help'.\n");
  return EXIT_USAGE;
}

void Say(std::string_view text, const std::string& gloss) {
  g_last = {std::string(text), gloss};
  FlushResults();
  // A string_view need not end in a NUL, so its length is passed as the precision.
  std::fprintf(stderr, "%.*s (%s)\n", static_cast<int>(text.size()), text.data(), gloss.c_str());
}

// The absence is said first. Each programmer that cannot be opened then gets its own Error, which
// replaces the recorded message, so Last names the last of those instead.
int SayAbsent(bool hint) {
  Say(res::TEXT_LINK_ABSENT, std::string("no programmer found: vendor 0x6677, product 0x0002") +
                      (hint ? "; 'tavro-cli list' says why" : ""));
  // A programmer that is there but cannot be opened is named at once.
  if (hint)
    for (const device::UnopenableProgrammer& p : device::FindUnopenableProgrammers())
      Error(device::AccessProblemLine(p));
  return EXIT_NO_PROGRAMMER;
}

int SayAutoSelect(ops::AutoSelectResult r) {
  using ops::AutoSelectResult;
  switch (r) {
    case AutoSelectResult::Selected: return EXIT_OK;
    case AutoSelectResult::Absent: return SayAbsent();
    case AutoSelectResult::TransferFailed:
      Say(res::TEXT_STATE_FAILURE, "a transfer to the programmer failed");
      return EXIT_TRANSFER;
    case AutoSelectResult::HardwareError:
      Say(res::TEXT_STATE_HARDWARE_ERROR, "hardware error: the programmer found no chip");
      return EXIT_CHIP;
    case AutoSelectResult::NotRecognised:
      Say(res::TEXT_STATE_NOT_RECOGNISED, "the chip was not recognised");
      return EXIT_CHIP;
  }
  // Reached only by a value outside the cases above, which then counts as a failure and not as
  // EXIT_OK.
  return EXIT_TRANSFER;
}

// wanted matters only for WrongChip, where both chips are named.
int SayCheck(const ops::CheckResult& r, int wanted) {
  using ops::CheckVerdict;
  switch (r.verdict) {
    case CheckVerdict::Passed: return EXIT_OK;
    case CheckVerdict::Absent: return SayAbsent();
    case CheckVerdict::TransferFailed:
      Say(res::TEXT_STATE_FAILURE, "a transfer to the programmer failed");
      return EXIT_TRANSFER;
    case CheckVerdict::HardwareError:
      Say(res::TEXT_HARDWARE_ERROR_BOX, "hardware error: the programmer found no chip");
      return EXIT_CHIP;
    case CheckVerdict::NotRecognised:
      Say(res::TEXT_NOT_RECOGNISED_BOX, "the chip was not recognised");
      return EXIT_CHIP;
    case CheckVerdict::WrongChip:
      Say(res::TEXT_WRONG_CHIP_BOX, "the chip in the socket is a " + ChipName(r.chipFound) +
                                        ", not the " + ChipName(wanted) + " given with --chip");
      return EXIT_CHIP;
  }
  return EXIT_TRANSFER;
}

// The reference follows later messages; copy it to keep the present one.
const LastMessage& Last() { return g_last; }

std::string Hex(unsigned v, int digits) {
  char buf[16];
  // digits is a minimum width: Hex(0x1FFFF, 4) gives "0x1FFFF", not a shortened number.
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

// type indexes the table without a range check, so it must be a valid chip type.
std::string ChipName(int type) { return std::string(device::ChipTable[type].name); }

}  // namespace tavro::cli
