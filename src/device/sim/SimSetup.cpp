// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/sim/SimSetup.h"

#include <cctype>
#include <limits>
#include <vector>

#include "platform/WholeNumber.h"

namespace tavro::device::sim {
namespace {

// Turns the text that describes simulated programmers into setups. ParseSimSetup reads one
// programmer: a chip with an optional file, then options separated by commas. ParseSimSetupList
// cuts a longer text at its semicolons, takes out each socket option and hands what remains to
// ParseSimSetup. Both stop at the first mistake with a message naming the origin, and both build
// their result in a local, so the caller's output changes only when the whole text was accepted.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part. So
// parts[0] always exists, and a doubled or trailing comma reaches the "empty option" error.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string ExpectedChips() { return " (expected " + ChipNameRange() + ", none or absent)"; }

}  // namespace

bool ParseSimSetup(const std::string& text, SimSetup& setup, std::string& error,
                  const std::string& origin) {
  const std::string where = " in " + origin;
  SimSetup out;
  if (text.empty()) {
    error = "empty chip description" + where;
    return false;
  }
  const std::vector<std::string> parts = Split(text, ',');

  // CHIP[:FILE]; the file runs to the first comma, so it may hold colons
  // (a drive letter) but no commas.
  const std::string& head = parts[0];
  // Only the first colon divides: "CHIP:c:/a.bin" gives the chip "CHIP" and the file "c:/a.bin".
  // Without a colon the whole head is the chip.
  const std::size_t colon = head.find(':');
  const std::string chip = head.substr(0, colon);
  const std::string chipLower = Lower(chip);
  if (chip.empty()) {
    error = "missing chip" + where + ExpectedChips();
    return false;
  }
  // The words none and absent match in any letter case; any other name goes to ChipTypeFromName as
  // it was typed.
  if (chipLower == "none") {
    out.socket = SimSocket::Empty;
  } else if (chipLower == "absent") {
    out.socket = SimSocket::Absent;
  } else {
    const std::optional<ChipType> type = ChipTypeFromName(chip);
    if (!type) {
      error = "unknown chip '" + chip + "'" + where + ExpectedChips();
      return false;
    }
    out.chipType = *type;
  }
  if (colon != std::string::npos) {
    out.file = head.substr(colon + 1);
    if (out.file.empty()) {
      error = "empty file name after '" + chip + ":'" + where;
      return false;
    }
    // Without a chip there are no bytes for a file to hold, so "none:a.bin" is an error and the
    // file is not silently ignored.
    if (out.socket != SimSocket::Chip) {
      error = "chip '" + chip + "' takes no file ('" + out.file + "')" + where;
      return false;
    }
  }

  // Repeats are tracked apart from the values, so giving an option twice is an error even when
  // both values agree.
  bool seenFail = false, seenUnplug = false, seenIdent = false, seenLatency = false, seenProtect = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string& option = parts[i];
    const std::size_t eq = option.find('=');
    const std::string name = option.substr(0, eq);
    // An option without '=' gets an empty value here. The later test of eq is what separates
    // "ident" (missing value) from "ident=" (an empty value, left to the number parser).
    const std::string value = eq == std::string::npos ? std::string() : option.substr(eq + 1);
    if (option.empty()) {
      error = "empty option" + where;
      return false;
    }
    // Compares the whole option, so "write-protect=1" does not match and falls to the next check,
    // which reports that no value is allowed.
    if (option == "write-protect") {  // a flag: no value
      if (seenProtect) {
        error = "option write-protect given twice" + where;
        return false;
      }
      seenProtect = out.writeProtect = true;
      continue;
    }
    if (name == "write-protect") {
      error = "write-protect takes no value" + where;
      return false;
    }
    // Does two jobs: still null after the chain, the name is unknown; otherwise it points to the
    // flag that shows a repeat. The names match in lower case only.
    bool* seen = nullptr;
    if (name == "fail-at") seen = &seenFail;
    else if (name == "unplug-at") seen = &seenUnplug;
    else if (name == "ident") seen = &seenIdent;
    else if (name == "latency-us") seen = &seenLatency;
    if (seen == nullptr) {
      error = "unknown option '" + name + "'" + where +
              " (expected fail-at, unplug-at, ident, latency-us or write-protect)";
      return false;
    }
    if (eq == std::string::npos) {
      error = "missing value for " + name + where;
      return false;
    }
    if (*seen) {
      error = "option " + name + " given twice" + where;
      return false;
    }
    *seen = true;
    std::uint64_t v = 0;
    bool ok = false;
    if (name == "fail-at" || name == "unplug-at") {
      // Transfers are counted from 1, so 0 would name a transfer that never comes and is refused.
      ok = platform::ParseWholeNumber(value, false, v) && v >= 1;
      if (ok) (name == "fail-at" ? out.failAt : out.unplugAt) = v;
    } else if (name == "ident") {
      // The limit of 255 makes the cast to one byte below lossless.
      ok = platform::ParseWholeNumber(value, true, v, 255);
      if (ok) out.ident = static_cast<std::uint8_t>(v);
    } else {
      // Capped at ten seconds a transfer: anything longer is a typo, not a
      // slow bus.
      ok = platform::ParseWholeNumber(value, false, v, 10'000'000);
      if (ok) out.latencyUs = v;
    }
    if (!ok) {
      error = "bad value for " + name + ": '" + value + "'" + where;
      return false;
    }
  }
  // Reached only when every part was accepted; each earlier return leaves the caller's setup as it
  // was.
  setup = out;
  error.clear();
  return true;
}

}  // namespace tavro::device::sim

namespace tavro::device::sim {
namespace {

// The programmers of a list, ";;" taken as one ';' of the text.
std::vector<std::string> SplitProgrammers(const std::string& text) {
  // Starts with one empty part, so an empty text gives one empty description, which the caller
  // reports as an error.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ';') {
      parts.back() += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == ';') {
      // Pairs are taken from the left: "a;;b;c" gives "a;b" and "c", and ";;;" is a literal
      // semicolon followed by a separator. The extra step of i keeps the second half of a pair
      // from being read again.
      parts.back() += ';';
      ++i;
    } else {
      parts.emplace_back();
    }
  }
  return parts;
}

constexpr const char* kSocketOption = "socket=";

}  // namespace

bool IsSimSetupList(const std::string& text) {
  // The comma before socket= matters because the first item is the chip, never an option. A
  // doubled semicolon counts too, since only the list parser turns it back into one.
  return text.find(';') != std::string::npos || text.find(std::string(",") + kSocketOption) != std::string::npos;
}

bool ParseSimSetupList(const std::string& text, std::vector<SimEntry>& entries, std::string& error,
                       const std::string& origin) {
  std::vector<SimEntry> out;
  const std::vector<std::string> parts = SplitProgrammers(text);
  for (std::size_t n = 0; n < parts.size(); ++n) {
    // The programmer's number, from 1, is added to messages only when there are several to tell
    // apart.
    const std::string where = parts.size() > 1 ? origin + " (programmer " + std::to_string(n + 1) + ")" : origin;
    if (parts[n].empty()) {
      error = "empty programmer description in " + where;
      return false;
    }
    // socket=PATH is the list's own option: taken out before the rest is read.
    SimEntry entry;
    std::string rest;
    std::size_t start = 0;
    // The first item is CHIP[:FILE], so it goes through to ParseSimSetup even if it begins with
    // "socket=".
    bool first = true;
    for (;;) {
      const std::size_t comma = parts[n].find(',', start);
      const std::string item = parts[n].substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!first && item.rfind(kSocketOption, 0) == 0) {
        // An empty socketFile can stand for "not given yet" because an empty value is refused just
        // below.
        if (!entry.socketFile.empty()) {
          error = "option socket given twice in " + where;
          return false;
        }
        entry.socketFile = item.substr(std::string(kSocketOption).size());
        if (entry.socketFile.empty()) {
          error = "missing value for socket in " + where;
          return false;
        }
      } else {
        // Puts the other items back together with their commas: "none,socket=s.txt,ident=5"
        // becomes "none,ident=5". Empty items are kept as well, so ParseSimSetup still reports
        // them.
        rest += (first ? "" : ",") + item;
      }
      first = false;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // A chip description is required even beside a socket file: ",socket=s.txt" leaves rest empty,
    // which is refused here.
    if (!ParseSimSetup(rest, entry.setup, error, where)) return false;
    out.push_back(std::move(entry));
  }
  // Replaces the caller's list in one step, so an error in the third programmer does not leave the
  // first two behind in it.
  entries = std::move(out);
  error.clear();
  return true;
}

}  // namespace tavro::device::sim
