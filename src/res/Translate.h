// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's texts are its own words (the Chinese of its resources) and
// serve as the message ids of the translation catalogues. Msg() marks a
// text where it is defined (the catalogue template is extracted from the
// sources with xgettext --keyword=Msg --keyword=Tr); Tr() looks a text up
// when it is shown. Without a translator, or for a text the catalogue
// lacks, Tr() gives the text itself, so the Chinese program needs no
// catalogue. Toolkit-free: the desktop program installs the toolkit's
// lookup with SetTranslator.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::res {

// A message id, marked for extraction; the text itself.
constexpr std::string_view Msg(std::string_view id) { return id; }

// The lookup: given a message id, its translation, or an empty string when
// there is none. Set once at start-up, before any worker thread runs.
using Translator = std::function<std::string(std::string_view)>;
void SetTranslator(Translator translator);

// The text to show for a message id.
std::string Tr(std::string_view id);

// ---- choice of language -----------------------------------------------------
// The catalogue domain (tavro.mo) and the language of the message ids.
inline constexpr std::string_view CATALOGUE_DOMAIN = "tavro";
inline constexpr std::string_view OWN_LANGUAGE = "zh_CN";

// The user's languages in order of preference as the environment states
// them: the entries of LANGUAGE (a colon-separated list), then the first set
// of LC_ALL, LC_MESSAGES and LANG. getenv returns null for an unset name.
std::vector<std::string> PreferredLanguagesFromEnvironment(const std::function<const char*(const char*)>& getenv);

// The catalogue to use: the language of the first preference that has one
// (a catalogue for "en" serves "en_GB.UTF-8"), or an empty string for the
// program's own texts. A preference of C or POSIX, or of the program's own
// language, stops the search there with the program's own texts. A
// non-empty setting (the profile's [Settings] Language=) replaces the
// preferences.
std::string ChooseLanguage(std::string_view setting, std::span<const std::string> preferred,
                           std::span<const std::string> available);

// The catalogues ChooseLanguage would look for, in its order ("en_GB" then
// "en" for "en_GB.UTF-8"); empty when the program's own texts are chosen
// whatever is installed, so the installed catalogues need not be listed.
std::vector<std::string> CandidateLanguages(std::string_view setting, std::span<const std::string> preferred);

}  // namespace tavro::res
