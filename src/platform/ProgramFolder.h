// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder the running program's file is in, for what it finds beside
// itself (its catalogues). Empty when the system does not say
// (ProgramFolderPosix.cpp, ProgramFolderWin.cpp).
#include <filesystem>

namespace tavro::platform {

std::filesystem::path ProgramFolder();

}  // namespace tavro::platform
