// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// tavro-cli's commands and options, as plain data: the parser reads it, and
// a test checks --help, the completion and the man page against it, so a
// command or option added here and missing there fails the build's tests.

#include <string_view>

namespace tavro::cli {

struct CommandSpec {
  std::string_view name;
  bool takesFile;
};

inline constexpr CommandSpec kCommands[] = {
    {"identify", false}, {"read", true},  {"write", true}, {"verify", true},
    {"erase", false},    {"list", false}, {"blank", false}, {"checksum", false},
};

struct OptionSpec {
  std::string_view name;       // "--chip"
  std::string_view shortName;  // "-y", or empty
  bool takesValue;             // --chip NAME, --chip=NAME
};

inline constexpr OptionSpec kOptions[] = {
    {"--simulate", "", true},  {"--device", "", true},     {"--chip", "", true},
    {"--yes", "-y", false},    {"--verbose", "-v", false}, {"--verify", "-V", false},
    {"--all", "", false},      {"--limit", "", true},      {"--format", "", true},
    {"--fill", "", true},      {"--record-size", "", true}, {"--json", "", false},
    {"--help", "-h", false},   {"--version", "", false},
};

// The command named name; nullptr when there is none.
constexpr const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& c : kCommands)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace tavro::cli
