// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DataOptions.h"

#include "cli/Terminal.h"

namespace tavro::cli {
namespace {

// Turns command-line words into DataOptions, then checks that the options suit the command.
// ParseDataOption looks at one word at a time and leaves a word it does not know to its caller;
// CheckDataOptions needs the finished set and the command's name, so it belongs after the last
// word. Numbers go through ParseCount and ParseByte, which accept no sign or blanks and leave out
// untouched when they refuse.
bool ParseCount(const std::string& s, std::size_t max, std::size_t& out) {
  if (s.empty() || s.size() > 10) return false;
  std::size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  if (v > max) return false;
  out = v;
  return true;
}

// A byte as 0 to 255, or 0x00 to 0xFF.
bool ParseByte(const std::string& s, std::uint8_t& out) {
  std::size_t v = 0;
  // A lone "0x" is too short for this branch and fails in ParseCount at the 'x'. A leading zero
  // does not mean octal: "010" is 10, while "0x1F" is 1 * 16 + 15 = 31.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    if (s.size() > 4) return false;
    for (std::size_t i = 2; i < s.size(); ++i) {
      const char c = s[i];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                   : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<std::size_t>(d);
    }
  } else if (!ParseCount(s, 255, v)) {
    return false;
  }
  out = static_cast<std::uint8_t>(v);
  return true;
}

}  // namespace

int ParseDataOption(int& i, int argc, char** argv, DataOptions& o, std::string& error) {
  const std::string arg = argv[i];
  if (arg == "--verify" || arg == "-V") {
    o.verifyAfterWrite = true;
    return 1;
  }
  if (arg == "--all") {
    o.all = true;
    return 1;
  }
  if (arg == "--json") {
    o.json = true;
    return 1;
  }
  // The options with a value, as "--name value" or "--name=value".
  for (const char* name : {"--limit", "--format", "--record-size", "--fill"}) {
    const std::string n = name;
    std::string value;
    // rfind from position 0 is a prefix test. "--limit=" gives an empty value, which ParseCount
    // refuses.
    if (arg.rfind(n + "=", 0) == 0) {
      value = arg.substr(n.size() + 1);
    } else if (arg == n) {
      if (i + 1 >= argc) {
        error = n + " needs a value";
        return 2;
      }
      // Leaves the caller's index on the value, so its loop must step on from there. The value is
      // taken even when it begins with a dash.
      value = argv[++i];
    } else {
      continue;
    }
    std::size_t v = 0;
    if (n == "--limit") {
      if (!ParseCount(value, 1000000000, v)) {
        error = "bad value for --limit: '" + value + "' (a number of ranges, 0 for all)";
        return 2;
      }
      o.limit = v;
      o.all = true;  // a bound on the list asks for the list
    } else if (n == "--format") {
      o.format = dumpfile::DumpFormatFromName(value);
      if (!o.format) {
        error = "unknown format '" + value + "' (bin, ihex or srec)";
        return 2;
      }
    } else if (n == "--fill") {
      std::uint8_t byte = 0;
      // Only --fill refuses a repeat; for the other options with a value the last one given wins.
      if (o.fill) {
        error = "--fill given twice";
        return 2;
      }
      if (!ParseByte(value, byte)) {
        error = "bad value for --fill: '" + value + "' (a byte: 0 to 255, or 0x00 to 0xFF)";
        return 2;
      }
      o.fill = byte;
    } else {
      if (!ParseCount(value, 32, v) || (v != 16 && v != 32)) {
        error = "bad value for --record-size: '" + value + "' (16 or 32)";
        return 2;
      }
      o.recordSize = static_cast<unsigned>(v);
    }
    return 1;
  }
  return 0;
}

std::string CheckDataOptions(const std::string& command, const DataOptions& o) {
  if (o.verifyAfterWrite && command != "write") return "--verify is for 'write' only";
  // --limit sets all too, so whether limit is set decides which option the message names.
  if (o.all && command != "verify") return std::string(o.limit ? "--limit" : "--all") + " is for 'verify' only";
  if (o.format && command != "read" && command != "write" && command != "verify")
    return "--format is for 'read', 'write' and 'verify' only";
  if (o.recordSize != 16 && command != "read") return "--record-size is for 'read' only";
  if (o.fill && command != "write" && command != "verify") return "--fill is for 'write' and 'verify' only";
  return {};
}

dumpfile::DumpFormat FormatFor(const DataOptions& o, const std::string& file) {
  return o.format ? *o.format : dumpfile::DumpFormatForPath(PathFromUtf8(file));
}

}  // namespace tavro::cli
