// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The languages the user wants the program's texts in, the first preferred:
// on Windows those of LANGUAGE when it is set, else the display languages
// as the system orders them; elsewhere those of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG (UiLanguagesWin.cpp, UiLanguagesPosix.cpp).
#include <string>
#include <vector>

namespace tavro::platform::wx {

// Names as catalogues are: "en_GB", "zh_CN", "de".
std::vector<std::string> PreferredUiLanguages();

}  // namespace tavro::platform::wx
