// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's language as the user's settings choose it: English
// from the catalogue built with the program, the program's own Chinese texts
// for C, Chinese and languages without a catalogue, the profile's
// [Settings] Language= over the environment. The choice itself is tested
// headless (tests/res); here the real program shows it.
#include "app_harness.h"

#include <algorithm>
#include <cctype>

namespace tavro::guitest {
namespace {

const std::string kEnglishMenus =
    "&File:&Open...|&Save|Recent Files|E&xit||&EEPROM:&Read EEPROM|&Write EEPROM|&Erase EEPROM|"
    "&Compare EEPROM|Write and &verify|&Blank check||E&dit:&Undo|&Redo|&Find...|Find &Next|Find Pre&vious|"
    "&Go to Address...|Next &Difference|&Previous Difference||&Tools:Check&sums...|Data &inspector||"
    "&Help:Online Support|&About...||E&xit:E&xit";
const std::string kChineseMenus =
    "文件(&F):打开(&O)...|保存(&S)|最近文件|退出(&X)||EEPROM(&E):读EEPROM(&R)|写EEPROM(&W)|擦除EEPROM(&E)|"
    "比较EEPROM(&C)|写入并校验(&V)|查空(&B)||编辑(&B):撤销(&U)|重做(&R)|查找(&F)...|查找下一个(&N)|"
    "查找上一个(&V)|转到地址(&G)...|下一处不同(&D)|上一处不同(&P)||工具(&T):校验和(&S)...|数据检查器(&I)||"
    "帮助(&H):在线支持|关于(&A)...||退出(&X):退出(&X)";

bool HasCjk(const std::string& s) {
  // The CJK ideographs and full-width punctuation all start with 0xE3-0xEF
  // in UTF-8; nothing else this program shows does.
  for (unsigned char c : s)
    if (c >= 0xE3 && c <= 0xEF) return true;
  return false;
}

// The mnemonic letters of a "menus" state, each list lower-cased: the menu
// bar's first, then each menu's. A label without "&" adds nothing.
std::vector<std::string> Mnemonics(const std::string& menus) {
  std::vector<std::string> lists(1);
  auto letter = [](const std::string& label) -> std::string {
    for (std::size_t i = 0; i + 1 < label.size(); ++i)
      if (label[i] == '&' && label[i + 1] != '&') return std::string(1, static_cast<char>(std::tolower(label[i + 1])));
    return "";
  };
  std::size_t at = 0;
  while (at < menus.size()) {
    std::size_t end = menus.find("||", at);
    if (end == std::string::npos) end = menus.size();
    const std::string menu = menus.substr(at, end - at);
    const std::size_t colon = menu.find(':');
    lists[0] += letter(menu.substr(0, colon));
    std::string items;
    std::stringstream ss(menu.substr(colon + 1));
    for (std::string item; std::getline(ss, item, '|');) items += letter(item);
    lists.push_back(items);
    at = end + 2;
  }
  return lists;
}

void WriteProfile(const fs::path& home, const std::string& language) {
  fs::create_directories(home / "config" / "tavro");
  std::ofstream(home / "config" / "tavro" / "tavro.ini") << "[Settings]\nLanguage=" << language << "\n";
}

TEST(AppLanguage, EnglishMenusStatusTextsAndBoxesUnderLanguageEn) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("english");
  const fs::path chip = home / "chip.bin";
  WriteFile(chip, std::vector<std::uint8_t>(2048, 0x5A));
  App app("24C16:" + chip.string(), home, {}, {"LANGUAGE=en"});
  State s = app.WaitUntil([](State& st) { return st["chip"] == "3" && st["busy"] == "0"; });
  EXPECT_EQ(s["menus"], kEnglishMenus);
  // Alt and the letter reach one menu, and one item in it.
  for (std::string letters : Mnemonics(s["menus"])) {
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(std::adjacent_find(letters.begin(), letters.end()), letters.end()) << letters;
  }
  EXPECT_EQ(Mnemonics(s["menus"]).front(), "fedthx");
  EXPECT_EQ(s["autoselect"], "Detect");
  EXPECT_EQ(s["tooltips"], "Open|Save As|Read EEPROM|Write EEPROM|Erase data|Compare data|");
  EXPECT_EQ(s["title"], "Untitled - Harvel_Memory Programmer");
  EXPECT_EQ(s["pane0"], "Success");  // the auto-selection at start
  EXPECT_EQ(s["pane2"], "BM2");      // the image's name: its English variant is drawn

  app.Send({"cmd 32779"});  // read
  s = app.WaitUntil([](State& st) { return st["busy"] == "0" && st["image"].rfind("5a5a", 0) == 0; });
  EXPECT_EQ(s["pane0"], "Success");
  app.Send({"cmd 32780"});  // write: asked first
  s = app.WaitForBox(1);
  EXPECT_EQ(s["box0"], "Harvel_Memory Programmer|Do you really want to write this data?");
  app.Send({"answer 7"});
  s = app.WaitIdle();
  for (const char* key : {"menus", "autoselect", "tooltips", "title", "pane0", "box0"})
    EXPECT_FALSE(HasCjk(s[key])) << key << "=" << s[key];
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppLanguage, TheSettingsChooseTheLanguage) {
  TAVRO_NEED_DISPLAY();
  struct Case {
    std::vector<std::string> env;
    std::string profile;  // [Settings] Language=, empty: none
    bool english;
  } cases[] = {
      {{"LANG=C"}, "", false},
      {{"LANG=en_US.UTF-8"}, "", true},
      {{"LC_ALL=en_GB.UTF-8", "LANG=zh_CN.UTF-8"}, "", true},
      {{"LANG=de_DE.UTF-8"}, "", false},     // no catalogue: the program's own texts
      {{"LANGUAGE=de:en", "LANG=C"}, "", true},
      {{"LANGUAGE=en"}, "zh", false},         // the profile wins
      {{"LANG=C"}, "en", true},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& e : c.env) name += e + " ";
    SCOPED_TRACE(name + "Language=" + c.profile);
    const fs::path home = FreshDir("choice");
    if (!c.profile.empty()) WriteProfile(home, c.profile);
    App app("absent", home, {}, c.env);
    State s = app.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
    EXPECT_EQ(s["menus"], c.english ? kEnglishMenus : kChineseMenus);
    EXPECT_EQ(s["autoselect"], c.english ? "Detect" : "自动选择");
    EXPECT_EQ(s["title"], c.english ? "Untitled - Harvel_Memory Programmer" : "无标题 - Harvel_存储器读写器");
    app.Send({"close"});
    EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
  }
}

TEST(AppLanguage, TheCLocaleShowsTheProgramsOwnTexts) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("chinese");
  App app("absent", home);  // LANG=C
  State s = app.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
  EXPECT_EQ(s["menus"], kChineseMenus);
  EXPECT_EQ(s["tooltips"], "打开|另存为|读EEPROM|写EEPROM|擦除数据|数据比较|");
  EXPECT_EQ(s["pane0"], "就绪");
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace tavro::guitest
