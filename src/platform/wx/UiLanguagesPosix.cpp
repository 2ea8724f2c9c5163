// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>

#include "platform/wx/UiLanguages.h"
#include "res/Translate.h"

namespace tavro::platform::wx {

std::vector<std::string> PreferredUiLanguages() {
  return res::PreferredLanguagesFromEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace tavro::platform::wx
