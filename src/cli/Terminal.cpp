// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Terminal.h"

#include <cstdlib>

namespace tavro::cli {

// Finds a width even for redirected output, passing over a COLUMNS value that atoi turns into zero
// or less.
int TerminalColumns(std::FILE* stream) {
  if (const std::optional<int> columns = platform::ConsoleColumns(stream)) return *columns;
  if (const char* env = std::getenv("COLUMNS")) {
    const int n = std::atoi(env);
    if (n > 0) return n;
  }
  return 80;
}

}  // namespace tavro::cli
