// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileNames.h"

namespace tavro::platform {

// Both functions pass the name's bytes through unconverted, so even a name that is not valid UTF-8
// still works.
std::filesystem::path PathFromUtf8(const std::string& name) { return std::filesystem::path(name); }

std::FILE* OpenFileUtf8(const std::string& name, const char* mode) { return std::fopen(name.c_str(), mode); }

}  // namespace tavro::platform
