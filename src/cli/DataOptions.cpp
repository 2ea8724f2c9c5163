// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DataOptions.h"

#include "cli/Terminal.h"

namespace tavro::cli {
namespace {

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
  for (const char* name : {"--limit", "--format", "--record-size"}) {
    const std::string n = name;
    std::string value;
    if (arg.rfind(n + "=", 0) == 0) {
      value = arg.substr(n.size() + 1);
    } else if (arg == n) {
      if (i + 1 >= argc) {
        error = n + " needs a value";
        return 2;
      }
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
  if (o.all && command != "verify") return std::string(o.limit ? "--limit" : "--all") + " is for 'verify' only";
  if (o.format && command != "read" && command != "write" && command != "verify")
    return "--format is for 'read', 'write' and 'verify' only";
  if (o.recordSize != 16 && command != "read") return "--record-size is for 'read' only";
  return {};
}

dumpfile::DumpFormat FormatFor(const DataOptions& o, const std::string& file) {
  return o.format ? *o.format : dumpfile::DumpFormatForPath(PathFromUtf8(file));
}

}  // namespace tavro::cli
