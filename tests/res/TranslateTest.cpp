// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of language from the user's settings, and the lookup's
// fallback to the program's own texts.
#include <gtest/gtest.h>

#include <map>

#include "res/Resources.h"
#include "res/Translate.h"

namespace tavro::res {
namespace {

struct TranslatorGuard {
  ~TranslatorGuard() { SetTranslator({}); }
};

TEST(Translate, WithoutACatalogueEveryTextIsItsOwn) {
  EXPECT_EQ(Tr(TEXT_FILE_MISSING), "当前文件不存在!");
  EXPECT_EQ(ShownToolTip(ID_FILE_OPEN), "打开");
  EXPECT_EQ(ShownPrompt(ID_FILE_OPEN), "打开EEPROM数据文件(*.bin)");
}

TEST(Translate, ATranslationReplacesTheTextAndAMissingOneLeavesIt) {
  TranslatorGuard guard;
  const std::map<std::string, std::string, std::less<>> catalogue{
      {std::string(TEXT_UNTITLED), "Untitled"},
      {std::string(String(ID_FILE_OPEN)), "Open a data file\nOpen"},
  };
  SetTranslator([&](std::string_view id) {
    const auto it = catalogue.find(id);
    return it == catalogue.end() ? std::string() : it->second;
  });
  EXPECT_EQ(Tr(TEXT_UNTITLED), "Untitled");
  EXPECT_EQ(Tr(TEXT_FILE_MISSING), "当前文件不存在!");  // no entry
  // A string resource is translated whole, then split into prompt and tip.
  EXPECT_EQ(ShownPrompt(ID_FILE_OPEN), "Open a data file");
  EXPECT_EQ(ShownToolTip(ID_FILE_OPEN), "Open");
  EXPECT_EQ(ShownToolTip(ID_INDICATOR_STATUS), "");  // a resource without a tip
  EXPECT_EQ(Tr(""), "");
}

std::vector<std::string> FromEnv(std::map<std::string, std::string> env) {
  return PreferredLanguagesFromEnvironment([&](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(Translate, TheEnvironmentListsLanguageThenTheFirstOfTheLocaleSettings) {
  using V = std::vector<std::string>;
  EXPECT_EQ(FromEnv({}), V{});
  EXPECT_EQ(FromEnv({{"LANG", "en_US.UTF-8"}}), V{"en_US.UTF-8"});
  EXPECT_EQ(FromEnv({{"LC_MESSAGES", "de_DE"}, {"LANG", "en_US"}}), V{"de_DE"});
  EXPECT_EQ(FromEnv({{"LC_ALL", "C"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "en_US"}}), V{"C"});
  EXPECT_EQ(FromEnv({{"LC_ALL", ""}, {"LANG", "en_US"}}), V{"en_US"});  // set but empty: not set
  EXPECT_EQ(FromEnv({{"LANGUAGE", "fr::en_GB"}, {"LANG", "C"}}), (V{"fr", "en_GB", "C"}));
}

TEST(Translate, TheFirstPreferenceWithACatalogueOrTheProgramsOwnTexts) {
  const std::vector<std::string> available{"en", "pt_BR"};
  struct Case {
    std::string setting;
    std::vector<std::string> preferred;
    std::string expected;
  } cases[] = {
      {"", {}, ""},
      {"", {"en_US.UTF-8"}, "en"},
      {"", {"en"}, "en"},
      {"", {"en_GB@euro"}, "en"},
      {"", {"C"}, ""},
      {"", {"C.UTF-8"}, ""},
      {"", {"POSIX"}, ""},
      {"", {"zh_CN.UTF-8"}, ""},
      {"", {"zh_TW"}, ""},
      {"", {"de_DE.UTF-8"}, ""},           // no catalogue
      {"", {"de", "en_US"}, "en"},         // the next preference has one
      {"", {"zh_CN", "en"}, ""},           // the program's own language comes first
      {"", {"C", "en"}, ""},
      {"", {"pt_BR.UTF-8"}, "pt_BR"},      // a catalogue for the region
      {"", {"pt_PT"}, ""},                 // no catalogue for "pt" itself
      {"en", {"zh_CN"}, "en"},             // the profile's setting wins
      {"zh", {"en_US"}, ""},
      {"C", {"en_US"}, ""},
      {"fr", {"en_US"}, ""},               // a setting without a catalogue: own texts
  };
  for (const Case& c : cases) {
    std::string name = "[" + c.setting + "]";
    for (const auto& p : c.preferred) name += " " + p;
    EXPECT_EQ(ChooseLanguage(c.setting, c.preferred, available), c.expected) << name;
  }
}

// The start-up lists the installed catalogues only when this is not empty.
TEST(Translate, CandidatesAreEmptyWhenTheOwnTextsAreChosenWhateverIsInstalled) {
  using List = std::vector<std::string>;
  struct Case {
    std::string setting;
    List preferred;
    List expected;
  } cases[] = {
      {"", {}, {}},
      {"", {"C.UTF-8"}, {}},
      {"", {"zh_CN.UTF-8", "en"}, {}},
      {"", {"de_DE.UTF-8", "en"}, {"de_DE", "de", "en"}},
      {"", {"en", "POSIX", "fr"}, {"en"}},
      {"pt_BR", {"C"}, {"pt_BR", "pt"}},
      {"zh", {"en_US"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CandidateLanguages(c.setting, c.preferred), c.expected) << c.setting;
}

}  // namespace
}  // namespace tavro::res
