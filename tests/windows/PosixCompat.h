// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few POSIX calls the portable tests use, for Windows test builds:
// environment variables and a unique temporary directory.
#if defined(_WIN32)

#include "platform/win/WinApi.h"

#include <cstdlib>
#include <cstring>

namespace tavro_test_compat {

// Windows keeps no empty variables: setting "" removes it, which every
// caller of getenv here treats alike.
inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name) != nullptr) return 0;
  return ::_putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) { return ::_putenv_s(name, "") == 0 ? 0 : -1; }

// Replaces the trailing XXXXXX of tmpl and creates that directory.
inline char* mkdtemp(char* tmpl) {
  const std::size_t len = std::strlen(tmpl);
  if (len < 6 || std::strcmp(tmpl + len - 6, "XXXXXX") != 0) return nullptr;
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long long seed = ::GetTickCount64() ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 20) ^
                            reinterpret_cast<unsigned long long>(tmpl);
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = len - 6; i < len; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      tmpl[i] = kChars[(seed >> 33) % (sizeof kChars - 1)];
    }
    if (::CreateDirectoryA(tmpl, nullptr)) return tmpl;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}

}  // namespace tavro_test_compat

using tavro_test_compat::mkdtemp;
using tavro_test_compat::setenv;
using tavro_test_compat::unsetenv;

#endif  // _WIN32
