// SPDX-License-Identifier: GPL-3.0-or-later
// console-probe CODEPAGE INPUT OUT PROGRAM [ARG]...: runs PROGRAM in a console
// of its own whose code page is CODEPAGE, with INPUT typed into it ("-" for
// nothing), and writes to OUT, in UTF-8, what the console then shows,
// followed by a line "codepage=N" with the console's code page after the
// program has ended. Says on stdout how the program exited, and exits with the program's status (99 when the probe
// itself failed). Built by the Windows step.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "console-probe: %s failed (%lu)\n", what, ::GetLastError());
  return 99;
}

std::string Utf8(const std::wstring& w) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The command line from the fourth argument on, as the probe got it.
std::wstring ChildCommandLine() {
  const wchar_t* p = ::GetCommandLineW();
  for (int skip = 0; skip < 4; ++skip) {
    bool quoted = false;
    while (*p == L' ' || *p == L'\t') ++p;
    while (*p != 0 && (quoted || (*p != L' ' && *p != L'\t'))) {
      if (*p == L'"') quoted = !quoted;
      ++p;
    }
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: console-probe CODEPAGE INPUT OUT PROGRAM [ARG]...\n");
    return 99;
  }
  const UINT codepage = static_cast<UINT>(std::atoi(argv[1]));
  ::FreeConsole();
  if (!::AllocConsole()) return Fail("AllocConsole");
  if (!::SetConsoleOutputCP(codepage) || !::SetConsoleCP(codepage)) return Fail("SetConsoleOutputCP");
  HANDLE out = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE in = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE) return Fail("opening the console");
  if (std::string(argv[2]) != "-") {
    for (const char* c = argv[2]; *c != 0; ++c) {
      INPUT_RECORD key[2] = {};
      for (int i = 0; i < 2; ++i) {
        key[i].EventType = KEY_EVENT;
        key[i].Event.KeyEvent.bKeyDown = i == 0;
        key[i].Event.KeyEvent.wRepeatCount = 1;
        key[i].Event.KeyEvent.uChar.UnicodeChar = *c == '\n' ? L'\r' : static_cast<wchar_t>(*c);
        key[i].Event.KeyEvent.wVirtualKeyCode = *c == '\n' ? VK_RETURN : 0;
      }
      DWORD written = 0;
      if (!::WriteConsoleInputW(in, key, 2, &written)) return Fail("WriteConsoleInputW");
    }
  }
  std::wstring command = ChildCommandLine();
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION child{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &child))
    return Fail("CreateProcessW");
  if (::WaitForSingleObject(child.hProcess, 120000) != WAIT_OBJECT_0) {
    ::TerminateProcess(child.hProcess, 98);
    std::fprintf(stderr, "console-probe: the program did not end in 120 s\n");
    return 99;
  }
  DWORD status = 0;
  ::GetExitCodeProcess(child.hProcess, &status);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(out, &info)) return Fail("GetConsoleScreenBufferInfo");
  std::wstring shown;
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD got = 0;
    ::ReadConsoleOutputCharacterW(out, line.data(), info.dwSize.X, COORD{0, row}, &got);
    line.resize(got);
    while (!line.empty() && line.back() == L' ') line.pop_back();
    shown += line + L"\n";
  }
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) return Fail("opening OUT");
  std::fprintf(file, "%scodepage=%u\n", Utf8(shown).c_str(), ::GetConsoleOutputCP());
  std::fclose(file);
  // Printed in the caller's stream, so that Wine's retry wrapper sees a run.
  std::printf("console-probe: the program exited %lu\n", status);
  return static_cast<int>(status);
}
