// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few console services the command-line tool needs, portable.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tavro::cli {

// True when the stream is an interactive terminal.
bool IsTerminal(std::FILE* stream);

// The terminal's width in columns (COLUMNS when it cannot be asked, else 80).
int TerminalColumns(std::FILE* stream);

// Lets a Windows console show the UTF-8 texts; nothing elsewhere.
void PrepareConsole();

// The command-line arguments in UTF-8. Windows hands main() its arguments in
// the ANSI code page, which cannot spell every file name: there they are
// taken from the UTF-16 command line instead.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// A path from a UTF-8 file name.
std::filesystem::path PathFromUtf8(const std::string& name);

}  // namespace tavro::cli
