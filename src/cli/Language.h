// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outcome lines' language. The program's own texts are Chinese and
// scripts match them, so they stay so under a Chinese or C locale and
// without any setting; a language with a catalogue (LANGUAGE=en, an en_*
// locale) gets its translation, from the desktop program's catalogue.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavro::cli {

// The folders a catalogue is looked for in, as the desktop program does:
// locale/ beside the program, then ../share/locale.
std::vector<std::filesystem::path> CatalogueFolders(const std::filesystem::path& programFolder);

// Chooses the language from the environment (getenv) as the desktop program
// does (res::ChooseLanguage), except that a C or POSIX locale, or none,
// keeps the program's own texts whatever LANGUAGE says, and installs the
// translator of its catalogue under folders. Returns the language chosen,
// empty for the program's own texts.
std::string InstallLanguage(const std::function<const char*(const char*)>& getenv,
                            const std::vector<std::filesystem::path>& folders);

// The folder this program's executable lies in; empty when it cannot be told.
std::filesystem::path ProgramFolder();

}  // namespace tavro::cli
