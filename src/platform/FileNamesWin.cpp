// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include "platform/FileNames.h"

namespace tavro::platform {

// Converts names to the wide form through std::u8string, because a plain std::string would be read
// in the active code page instead.
std::filesystem::path PathFromUtf8(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::FILE* OpenFileUtf8(const std::string& name, const char* mode) {
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  return _wfopen(PathFromUtf8(name).c_str(), wideMode.c_str());
}

}  // namespace tavro::platform
