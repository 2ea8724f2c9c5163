#pragma once
// The few console services the command-line tool needs, portable.
#include <cstdio>

namespace tavro::cli {

// True when the stream is an interactive terminal.
bool IsTerminal(std::FILE* stream);

// Lets a Windows console show the UTF-8 texts; nothing elsewhere.
void PrepareConsole();

}  // namespace tavro::cli
