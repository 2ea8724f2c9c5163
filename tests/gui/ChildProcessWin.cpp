// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <cwchar>

#include "ChildProcess.h"

namespace tavro::guitest {
namespace {

// Converts UTF-8 in two calls, the first only to learn the length. Empty text returns early
// because MultiByteToWideChar treats a length of 0 as an error.
std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// One argument as the C runtime splits a command line: quoted, with the
// backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Doubles the pending backslashes and adds one to escape the quote: one backslash before a
    // quote becomes three.
    if (c == L'"') slashes = slashes * 2 + 1;
    line.append(slashes, L'\\');
    slashes = 0;
    line += c;
  }
  // Trailing backslashes are doubled so that the last does not escape the closing quote.
  line.append(slashes * 2, L'\\');
  line += L'"';
}

}  // namespace

struct ChildProcess::Impl {
  // The handles in here are valid only when started is true; the destructor closes them.
  PROCESS_INFORMATION pi{};
  bool started = false;
  bool exited = false;
  int status = -1;
};

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           const std::string& dropPrefix, const std::string& stderrPath)
    : m(std::make_unique<Impl>()) {
  // The environment block: the test's own, minus the names env changes.
  std::wstring block;
  if (wchar_t* own = GetEnvironmentStringsW()) {
    // Entries are null-terminated one after another, and an empty one ends the block.
    for (const wchar_t* p = own; *p; p += std::wcslen(p) + 1) {
      const std::wstring v = p;
      // The search starts at 1 because Windows keeps entries whose name itself begins with "=",
      // such as "=C:".
      const auto eq = v.find(L'=', 1);
      bool replaced = false;
      for (const auto& kv : env)
        if (eq != std::wstring::npos && _wcsicmp(v.substr(0, eq).c_str(), Wide(kv.first).c_str()) == 0)
          replaced = true;
      if (!dropPrefix.empty() && _wcsnicmp(v.c_str(), Wide(dropPrefix).c_str(), dropPrefix.size()) == 0)
        replaced = true;
      // The null is appended as a character of the string, which keeps the entries apart in the
      // block.
      if (!replaced) block += v + L'\0';
    }
    FreeEnvironmentStringsW(own);
  }
  for (const auto& [name, value] : env)
    if (!value.empty()) block += Wide(name) + L'=' + Wide(value) + L'\0';
  // The extra null ends the whole block.
  block += L'\0';

  std::wstring line;
  for (const auto& a : argv) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(a));
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  HANDLE err = INVALID_HANDLE_VALUE;
  if (!stderrPath.empty()) {
    // The handle must be inheritable, or the child could not write to it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    err = CreateFileW(Wide(stderrPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (err != INVALID_HANDLE_VALUE) {
      si.dwFlags = STARTF_USESTDHANDLES;
      // STARTF_USESTDHANDLES replaces all three streams at once, so input and output are passed on
      // explicitly.
      si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
      si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
      si.hStdError = err;
    }
  }
  // Wine now and then fails a start with an internal error under load:
  // such a start (and only such) is tried again, a bounded number of times.
  for (int attempt = 0; attempt < 3 && !m->started; ++attempt) {
    // CreateProcessW may write to the command line, hence the modifiable buffer. Handles are
    // inherited only when there is a stderr file, and the flag tells Windows that the block is
    // UTF-16.
    m->started = CreateProcessW(Wide(argv[0]).c_str(), line.data(), nullptr, nullptr, err != INVALID_HANDLE_VALUE,
                                CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &si, &m->pi) != 0;
    if (!m->started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  // The child has its own inherited handle by now, so this one can go.
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
}

ChildProcess::~ChildProcess() {
  if (!m->started) return;
  int status = 0;
  if (!Exited(status)) {
    // 137 is the status the POSIX version gives for a child killed by SIGKILL. Termination is
    // asynchronous, so the wait makes sure the process is gone before its handles are closed.
    TerminateProcess(m->pi.hProcess, 137);
    WaitForSingleObject(m->pi.hProcess, INFINITE);
  }
  CloseHandle(m->pi.hThread);
  CloseHandle(m->pi.hProcess);
}

int ChildProcess::Pid() const { return static_cast<int>(m->pi.dwProcessId); }
bool ChildProcess::Started() const { return m->started; }

bool ChildProcess::Exited(int& status) {
  // A timeout of 0 only polls. The exit code is read after the process has ended, so it cannot be
  // the "still active" placeholder.
  if (m->started && !m->exited && WaitForSingleObject(m->pi.hProcess, 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(m->pi.hProcess, &code);
    m->exited = true;
    m->status = static_cast<int>(code);
  }
  status = m->status;
  return m->exited;
}

int ProcessNumber() { return static_cast<int>(GetCurrentProcessId()); }

// A missing key only makes the call fail, and that result is ignored.
void ResetProfile() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\TAVRO\\tavro"); }

}  // namespace tavro::guitest

namespace tavro::guitest {

std::string ProfileSetting(const std::string&, const std::string& key) {
  wchar_t buf[1024];
  DWORD size = sizeof buf;
  // The size is in bytes. A missing value, one that is not a string or one too long for the buffer
  // all come back as "".
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\TAVRO\\tavro\\Settings", Wide(key).c_str(), RRF_RT_REG_SZ,
                   nullptr, buf, &size) != ERROR_SUCCESS)
    return "";
  // With length -1 the count includes the terminator, so the string is made one shorter.
  const int n = WideCharToMultiByte(CP_UTF8, 0, buf, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, buf, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string ShownPath(const std::string& path) {
  const std::wstring w = Wide(path);
  wchar_t full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(w.c_str(), MAX_PATH * 4, full, nullptr);
  // 0 means failure, and a count of at least the buffer size means the path did not fit; both fall
  // back to the path as given.
  if (n == 0 || n >= MAX_PATH * 4) return path;
  // n excludes the terminator, so len is the exact text length.
  const int len = WideCharToMultiByte(CP_UTF8, 0, full, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(len), '\0');
  WideCharToMultiByte(CP_UTF8, 0, full, static_cast<int>(n), out.data(), len, nullptr, nullptr);
  return out;
}

// HKEY_CURRENT_USER is the user's own hive.
bool ProfileIsPrivate(const std::string&) { return true; }

}  // namespace tavro::guitest
