// SPDX-License-Identifier: GPL-3.0-or-later
// Opening addresses on Windows: the shell's open, then the program the class
// root registers for web pages.
#include <cerrno>

#include "platform/LinkOpener.h"
#include "platform/win/WinApi.h"
#include <shellapi.h>

namespace tavro::platform {

namespace {

class NoProcessRunner : public ProcessRunner {
 public:
  Outcome Run(const std::vector<std::string>&, int, bool) override {
    Outcome o;
    o.startError = ENOENT;
    return o;
  }
  int Start(const std::vector<std::string>&) override { return ENOENT; }
};

// The default value of a class-root key; 0 or the error of opening it.
long ReadClassKeyDefault(HKEY root, const std::string& key, std::string& out) {
  HKEY h = nullptr;
  const LONG opened = RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &h);
  if (opened != ERROR_SUCCESS) return opened;
  char buf[MAX_PATH] = {};
  LONG size = sizeof buf;
  const LONG read = RegQueryValueA(h, nullptr, buf, &size);
  RegCloseKey(h);
  if (read != ERROR_SUCCESS || size <= 0 || size > static_cast<LONG>(sizeof buf) ||
      buf[size - 1] != '\0')
    return read != ERROR_SUCCESS ? read : ERROR_MORE_DATA;
  out = buf;
  return 0;
}

}  // namespace

ProcessRunner& SystemProcessRunner() {
  static NoProcessRunner runner;
  return runner;
}

int OpenAddress(const std::string& rawAddress, int showCmd) {
  const std::string address = AddressForOpening(rawAddress);
  const auto shell = reinterpret_cast<INT_PTR>(
      ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, showCmd));
  if (static_cast<unsigned long long>(shell) > 32) return static_cast<int>(shell);
  std::string cls, command;
  if (ReadClassKeyDefault(HKEY_CLASSES_ROOT, ".htm", cls) != 0) return static_cast<int>(shell);
  if (ReadClassKeyDefault(HKEY_CLASSES_ROOT, cls + "\\shell\\open\\command", command) != 0)
    return static_cast<int>(shell);
  // WinExec parses a command line (no command interpreter): the address is
  // one quoted argument that cannot close its quotes.
  const std::string line = BuildWindowsCommandLine(command, address);
  return static_cast<int>(WinExec(line.c_str(), static_cast<UINT>(showCmd)));
}

}  // namespace tavro::platform
