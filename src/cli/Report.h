// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tool's exit statuses and its messages on stderr, shared by the commands.
// The last message is kept, so a --json run can name it in its object.

#include <string>
#include <string_view>

#include "ops/Operations.h"

namespace tavro::cli {

enum Exit : int {
  EXIT_OK = 0,
  EXIT_TRANSFER = 1,
  EXIT_USAGE = 2,
  EXIT_NO_PROGRAMMER = 3,
  EXIT_CHIP = 4,
  EXIT_DIFFERENCE = 5,
};

// "tavro-cli: text".
void Error(const std::string& text);
// Error, the hint to --help, and EXIT_USAGE.
int Usage(const std::string& text);
// An outcome text of the system's own with its English gloss: "text (gloss)",
// the text translated when a language was chosen (cli/Language.h).
void Say(std::string_view text, const std::string& gloss);
int SayAbsent(bool hint = true);
// A refused auto-select or check in the program's words; returns the exit code.
int SayAutoSelect(ops::AutoSelectResult r);
int SayCheck(const ops::CheckResult& r, int wanted);

// After a write or an erase that ended early: which addresses the chip now
// holds the new bytes at and which not, "0x0000-0x03FF written,
// 0x0400-0x07FF not written", and when a block's own transfer failed
// "; 0x0400-0x043F may be written in part". Notes the same ranges for the
// --json object (written, not_written, in_doubt; erased, not_erased for an
// erase). Empty for the other operations.
std::string HowFar(ops::OpKind kind, const ops::WorkerReport& report);

// The last Say or Error of this run: its own text (empty after Error) and
// its English words.
struct LastMessage {
  std::string text;
  std::string gloss;
};
const LastMessage& Last();

std::string Hex(unsigned v, int digits);  // "0x00FF" for (255, 4)
std::string ChipName(int type);

}  // namespace tavro::cli
