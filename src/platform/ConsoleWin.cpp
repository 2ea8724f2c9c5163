// SPDX-License-Identifier: GPL-3.0-or-later
#include <io.h>

#include "platform/Console.h"
#include "platform/win/ConsoleWriter.h"
#include "platform/win/WinApi.h"

namespace tavro::platform {

bool IsTerminal(std::FILE* stream) {
  if (win::RoutedConsole(_fileno(stream)) != nullptr) return true;
  // _isatty is true for every character device, NUL included, so a script
  // with input from NUL would be asked questions: only a console counts.
  const intptr_t os = _get_osfhandle(_fileno(stream));
  if (os == -1 || os == -2) return false;
  DWORD mode = 0;
  return ::GetConsoleMode(reinterpret_cast<HANDLE>(os), &mode) != 0;
}

std::optional<int> ConsoleColumns(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE console = win::RoutedConsole(_fileno(stream));
  const intptr_t os = console != nullptr ? reinterpret_cast<intptr_t>(console) : _get_osfhandle(_fileno(stream));
  if (os != -1 && ::GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(os), &info))
    return info.srWindow.Right - info.srWindow.Left + 1;
  return std::nullopt;
}

// The console's code page is the user's and stays so: the texts reach it as
// wide characters (ConsoleWriterWin.cpp).
void PrepareConsole() { win::RouteConsoleStreams(); }

void SettleConsole() { win::DrainConsole(); }

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // Looked up at run time: the tool links no shell library otherwise.
  using SplitFn = LPWSTR* (WINAPI*)(LPCWSTR, int*);
  const HMODULE shell = ::LoadLibraryW(L"shell32.dll");
  const auto split =
      shell ? reinterpret_cast<SplitFn>(reinterpret_cast<void*>(::GetProcAddress(shell, "CommandLineToArgvW")))
            : nullptr;
  int count = 0;
  LPWSTR* wide = split ? split(::GetCommandLineW(), &count) : nullptr;
  if (wide != nullptr && count == argc) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      std::string arg(bytes > 0 ? static_cast<std::size_t>(bytes) : 1u, '\0');
      if (bytes > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), bytes, nullptr, nullptr);
      arg.resize(arg.size() - 1);  // the terminator
      out.push_back(std::move(arg));
    }
    ::LocalFree(wide);
    return out;
  }
  if (wide != nullptr) ::LocalFree(wide);
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace tavro::platform
