// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/Translate.h"

#include <algorithm>

namespace tavro::res {
namespace {

// Looks up texts through one installed function and works out which catalogue language suits the
// user. Tr() and SetTranslator() share the static object here, which has no lock, so it must be
// set before other threads call Tr(). For the language, the environment's preferences go through
// CandidateLanguages(), and ChooseLanguage() takes the first candidate that is available.
Translator& CurrentTranslator() {
  static Translator translator;
  return translator;
}

// "en_GB.UTF-8@euro" -> "en_GB": the codeset and modifier say nothing about
// the words.
std::string LanguagePart(std::string_view locale) {
  const auto cut = locale.find_first_of(".@");
  return std::string(locale.substr(0, cut));
}

std::vector<std::string> Split(std::string_view list, char sep) {
  std::vector<std::string> out;
  while (!list.empty()) {
    const auto at = list.find(sep);
    const std::string_view item = list.substr(0, at);
    // Empty items are dropped: "en::de:" gives "en" and "de".
    if (!item.empty()) out.emplace_back(item);
    if (at == std::string_view::npos) break;
    list.remove_prefix(at + 1);
  }
  return out;
}

bool Has(std::span<const std::string> available, std::string_view lang) {
  return std::find(available.begin(), available.end(), lang) != available.end();
}

}  // namespace

void SetTranslator(Translator translator) { CurrentTranslator() = std::move(translator); }

std::string Tr(std::string_view id) {
  if (const Translator& t = CurrentTranslator(); t && !id.empty()) {
    std::string text = t(id);
    if (!text.empty()) return text;
  }
  return std::string(id);
}

std::vector<std::string> PreferredLanguagesFromEnvironment(const std::function<const char*(const char*)>& getenv) {
  std::vector<std::string> out;
  if (const char* list = getenv("LANGUAGE")) out = Split(list, ':');
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getenv(name);
    // A variable set to an empty string counts as unset, so the next name is tried.
    if (v && *v) {
      out.emplace_back(v);
      break;
    }
  }
  return out;
}

std::vector<std::string> CandidateLanguages(std::string_view setting, std::span<const std::string> preferred) {
  // Declared outside the if because preferred may point into it throughout the loop.
  const std::vector<std::string> fromSetting{std::string(setting)};
  if (!setting.empty()) preferred = fromSetting;
  const std::string own = LanguagePart(OWN_LANGUAGE);
  const std::string ownBase = own.substr(0, own.find('_'));
  std::vector<std::string> out;
  for (const std::string& p : preferred) {
    const std::string lang = LanguagePart(p);
    if (lang.empty() || lang == "C" || lang == "POSIX") break;
    const std::string base = lang.substr(0, lang.find('_'));
    // Stops rather than skips: "en_GB", "zh_TW", "de" gives "en_GB" and "en", and "de" is never
    // reached.
    if (base == ownBase) break;
    out.push_back(lang);
    if (base != lang) out.push_back(base);
  }
  return out;
}

std::string ChooseLanguage(std::string_view setting, std::span<const std::string> preferred,
                           std::span<const std::string> available) {
  for (const std::string& lang : CandidateLanguages(setting, preferred))
    if (Has(available, lang)) return lang;
  return {};
}

}  // namespace tavro::res
