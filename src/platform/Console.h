// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The console services of a command-line program (ConsolePosix.cpp,
// ConsoleWin.cpp).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tavro::platform {

// True when the stream is an interactive terminal (on Windows a console:
// NUL is a character device too, but no one types into it).
bool IsTerminal(std::FILE* stream);

// The terminal's width in columns, when the system tells it.
std::optional<int> ConsoleColumns(std::FILE* stream);

// Lets a Windows console show the UTF-8 texts the program writes through
// stdio, as wide characters, without changing the console's code page; a
// file or pipe gets the UTF-8 bytes. Nothing elsewhere. Call first in main.
void PrepareConsole();

// Flushes stdout and stderr and, on Windows, waits until the console shows
// them: call before reading an answer from the user.
void SettleConsole();

// The command-line arguments in UTF-8. Windows hands main() its arguments in
// the ANSI code page, which cannot spell every file name: there they are
// taken from the UTF-16 command line instead.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace tavro::platform
