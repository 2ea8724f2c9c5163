#include "cli/Terminal.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tavro::cli {

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  // _isatty is true for every character device, NUL included, so a script
  // with input from NUL would be asked questions: only a console counts.
  const intptr_t os = _get_osfhandle(_fileno(stream));
  if (os == -1 || os == -2) return false;
  DWORD mode = 0;
  return ::GetConsoleMode(reinterpret_cast<HANDLE>(os), &mode) != 0;
#else
  return ::isatty(::fileno(stream)) != 0;
#endif
}

void PrepareConsole() {
#ifdef _WIN32
  ::SetConsoleOutputCP(CP_UTF8);
#endif
}

}  // namespace tavro::cli
