// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Terminal.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cstdlib>

namespace tavro::cli {

// Covers what differs between Windows and POSIX systems for a console tool: whether a stream is a
// terminal, how wide it is, and text as UTF-8. On Windows, Utf8Arguments rebuilds the arguments
// from the wide command line and PathFromUtf8 turns such a string into a path, so names outside
// the system code page survive. Elsewhere the bytes pass through unchanged.
bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  // _isatty is true for every character device, NUL included, so a script
  // with input from NUL would be asked questions: only a console counts.
  const intptr_t os = _get_osfhandle(_fileno(stream));
  // -1 is an invalid handle and -2 a stream with no file attached.
  if (os == -1 || os == -2) return false;
  DWORD mode = 0;
  return ::GetConsoleMode(reinterpret_cast<HANDLE>(os), &mode) != 0;
#else
  return ::isatty(::fileno(stream)) != 0;
#endif
}

// Tries the terminal itself, then COLUMNS, then 80. atoi gives 0 for text such as "abc", which
// falls through to the default.
int TerminalColumns(std::FILE* stream) {
#ifdef _WIN32
  CONSOLE_SCREEN_BUFFER_INFO info;
  const intptr_t os = _get_osfhandle(_fileno(stream));
  if (os != -1 && ::GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(os), &info))
    return info.srWindow.Right - info.srWindow.Left + 1;
#else
  winsize ws{};
  // A terminal may answer with a width of 0 when it does not know it.
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
#endif
  if (const char* env = std::getenv("COLUMNS")) {
    const int n = std::atoi(env);
    if (n > 0) return n;
  }
  return 80;
}

void PrepareConsole() {
#ifdef _WIN32
  ::SetConsoleOutputCP(CP_UTF8);
#endif
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
  // Looked up at run time: the tool links no shell library otherwise.
  using SplitFn = LPWSTR* (WINAPI*)(LPCWSTR, int*);
  const HMODULE shell = ::LoadLibraryW(L"shell32.dll");
  const auto split =
      shell ? reinterpret_cast<SplitFn>(reinterpret_cast<void*>(::GetProcAddress(shell, "CommandLineToArgvW")))
            : nullptr;
  int count = 0;
  LPWSTR* wide = split ? split(::GetCommandLineW(), &count) : nullptr;
  // A different count would mean the two splits disagree and indices into argv would not match, so
  // argv is used then.
  if (wide != nullptr && count == argc) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      // The length -1 makes the count include the terminator: "é" needs 3 bytes here and is cut to
      // 2 below.
      const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      // A failed conversion still gets one byte, so the resize below leaves an empty string
      // instead of wrapping below zero.
      std::string arg(bytes > 0 ? static_cast<std::size_t>(bytes) : 1u, '\0');
      if (bytes > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), bytes, nullptr, nullptr);
      arg.resize(arg.size() - 1);  // the terminator
      out.push_back(std::move(arg));
    }
    ::LocalFree(wide);
    return out;
  }
  if (wide != nullptr) ::LocalFree(wide);
#endif
  return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path PathFromUtf8(const std::string& name) {
#ifdef _WIN32
  // The u8string marks the bytes as UTF-8; a plain string would be read in the system code page.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
  return std::filesystem::path(name);  // the bytes as given
#endif
}

}  // namespace tavro::cli
