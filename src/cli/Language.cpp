// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Language.h"

#include <system_error>

#include "platform/ProgramFolder.h"
#include "res/Catalogue.h"
#include "res/Translate.h"

namespace tavro::cli {

namespace fs = std::filesystem;

std::vector<fs::path> CatalogueFolders(const fs::path& programFolder) {
  if (programFolder.empty()) return {};
  return {programFolder / "locale", programFolder / ".." / "share" / "locale"};
}

std::string InstallLanguage(const std::function<const char*(const char*)>& getenv,
                            const std::vector<fs::path>& folders) {
  res::SetTranslator({});
  // As in every gettext program, LANGUAGE counts only beside a locale that
  // is not C: a script that sets LC_ALL=C keeps the program's own texts
  // whatever language the user's session prefers.
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = getenv(name);
    if (v && *v) {
      locale = v;
      break;
    }
  }
  const std::string lang = locale.substr(0, locale.find_first_of(".@"));
  if (lang.empty() || lang == "C" || lang == "POSIX") return {};
  const std::vector<std::string> preferred = res::PreferredLanguagesFromEnvironment(getenv);
  // The candidates in order; the first with a catalogue that reads wins, as
  // res::ChooseLanguage picks among the installed ones.
  for (const std::string& lang : res::CandidateLanguages({}, preferred)) {
    for (const fs::path& folder : folders) {
      const fs::path file = folder / lang / "LC_MESSAGES" / (std::string(res::CATALOGUE_DOMAIN) + ".mo");
      std::error_code ec;
      if (!fs::is_regular_file(file, ec)) continue;
      res::Catalogue catalogue;
      if (!res::LoadCatalogue(file, catalogue)) continue;
      res::SetTranslator(res::CatalogueTranslator(std::move(catalogue)));
      return lang;
    }
  }
  return {};
}

fs::path ProgramFolder() { return platform::ProgramFolder(); }

}  // namespace tavro::cli
