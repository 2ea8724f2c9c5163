// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Report.h"

#include "device/AccessCheck.h"

#include <algorithm>
#include <cstdio>

#include "cli/Json.h"
#include "device/ChipTable.h"
#include "device/DeviceChoice.h"
#include "device/Programmer.h"
#include "ops/ChipSelection.h"
#include "res/Resources.h"

namespace tavro::cli {
namespace {
// Puts outcomes into words on stderr and turns them into the exit statuses the commands return.
// Say and Error both replace g_last, so Last gives only the newest message, whichever of the two
// wrote it. The functions for a refused auto-select or check pair a message with a status, while
// HowFar prints nothing: it returns text for its caller to say and notes the same ranges for the
// JSON object.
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
  // The --json object keeps the program's own text; the line is in the
  // language chosen (cli/Language.h).
  g_last = {std::string(text), gloss};
  FlushResults();
  std::fprintf(stderr, "%s (%s)\n", res::Tr(text).c_str(), gloss.c_str());
}

int SayAbsent(bool hint) {
  // With --device PATH the question is what PATH is.
  if (const std::string path = device::ChosenDevicePath(); !path.empty()) {
    // An empty reason falls through to the general message below, so a chosen path that has
    // nothing to explain still ends in EXIT_NO_PROGRAMMER.
    if (const std::string why = device::WhyNotAProgrammer(path); !why.empty()) {
      Say(res::TEXT_LINK_ABSENT, "no programmer found at " + path + ": " + why);
      return EXIT_NO_PROGRAMMER;
    }
  }
  // With hint set, a programmer that cannot be opened is reported through Error afterwards, and
  // that line then replaces this one as the message Last returns.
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
  // Reached only by a value that no case above names; it counts as a failed transfer.
  return EXIT_TRANSFER;
}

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

std::string HowFar(ops::OpKind kind, const ops::WorkerReport& report) {
  if (kind != ops::OpKind::Write && kind != ops::OpKind::Erase) return {};
  const bool erase = kind == ops::OpKind::Erase;
  const std::uint32_t cap = ops::g_chipCapacity;
  // Clamped so that the ranges below cannot run past the end of the chip.
  const std::uint32_t done = std::min(report.bytesDone, cap);
  // to is exclusive and the printed end inclusive: range(0, 1024) gives 0x0000-0x03FF. An empty
  // range at 0 would wrap to - 1 around, so each use below makes sure first that from is less than
  // to.
  auto range = [](std::uint32_t from, std::uint32_t to) { return Hex(from, 4) + "-" + Hex(to - 1, 4); };
  auto json = [](std::uint32_t from, std::uint32_t to) {
    return JsonObject().Num("start", from).Num("end", to - 1).Text();
  };
  const char* doneWord = erase ? " erased" : " written";
  std::string text;
  if (done > 0) {
    text = range(0, done) + doneWord;
    NoteJsonMember(erase ? "erased" : "written", json(0, done));
  }
  if (done < cap) {
    text += (text.empty() ? "" : ", ") + range(done, cap) + " not" + doneWord;
    NoteJsonMember(erase ? "not_erased" : "not_written", json(done, cap));
    if (report.failedBlock) {
      // The block in doubt begins at done, the first byte not counted as finished, and is cut off
      // at the chip's end.
      const std::uint32_t end = std::min<std::uint32_t>(cap, done + device::WRITE_BLOCK_SIZE);
      text += "; " + range(done, end) + " may be" + doneWord + " in part";
      NoteJsonMember("in_doubt", json(done, end));
    }
  }
  return text;
}

const LastMessage& Last() { return g_last; }

std::string Hex(unsigned v, int digits) {
  char buf[16];
  // digits is a minimum width: Hex(0x12345, 4) gives 0x12345 in full.
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

// type indexes the table without a check, so -1 or a number past the table's end must not reach
// this.
std::string ChipName(int type) { return std::string(device::ChipTable[type].name); }

}  // namespace tavro::cli
