// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/Console.h"

namespace tavro::platform {

// Answers from the stream's descriptor and the standard buffers, passing the arguments on byte for
// byte, with no conversion.
bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

std::optional<int> ConsoleColumns(std::FILE* stream) {
  winsize ws{};
  // A terminal of unset size can report 0 columns, which counts as unknown.
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return std::nullopt;
}

void PrepareConsole() {}

void SettleConsole() {
  std::fflush(stdout);
  std::fflush(stderr);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace tavro::platform
