// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names are UTF-8 inside the program. POSIX systems take the bytes as
// they are; Windows wants the wide form (FileNamesPosix.cpp, FileNamesWin.cpp).
#include <cstdio>
#include <filesystem>
#include <string>

namespace tavro::platform {

// A path from a UTF-8 file name (the bytes as given on POSIX systems).
std::filesystem::path PathFromUtf8(const std::string& name);

// std::fopen for a UTF-8 file name.
std::FILE* OpenFileUtf8(const std::string& name, const char* mode);

}  // namespace tavro::platform
