// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user-interface language: chosen from the user's settings and the
// catalogues found (share/locale under the installation, locale/ beside the
// program in a build tree or on Windows), then installed as the lookup of
// res::Tr. Call once at start-up, before any window or worker exists.
#include <string>

namespace tavro::app {

// setting: the profile's [Settings] Language= (empty: the user's settings).
// The language installed, or an empty string for the program's own texts.
std::string InstallLanguage(const std::string& setting);

}  // namespace tavro::app
