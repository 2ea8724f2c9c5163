// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few console services the command-line tool needs, portable: the
// system's own in platform/ (Console.h, FileNames.h).
#include <cstdio>

#include "platform/Console.h"
#include "platform/FileNames.h"

namespace tavro::cli {

using platform::IsTerminal;      // true when the stream is an interactive terminal
using platform::PathFromUtf8;    // a path from a UTF-8 file name
using platform::PrepareConsole;  // lets a Windows console show the UTF-8 texts
using platform::SettleConsole;   // shows all written before a question is answered
using platform::Utf8Arguments;   // the command-line arguments in UTF-8

// The terminal's width in columns (COLUMNS when it cannot be asked, else 80).
int TerminalColumns(std::FILE* stream);

}  // namespace tavro::cli
