// SPDX-License-Identifier: GPL-3.0-or-later
// The test channel: taken only from a folder of the user's alone (the
// program does not start otherwise), its state written for the user alone
// and never through a link, and a line it cannot read skipped with a word
// on stderr instead of ending the program.
#include "app_harness.h"

namespace tavro::guitest {
namespace {

// The program with its test channel in dir and nothing else of the
// harness's (which makes its folder itself).
std::unique_ptr<ChildProcess> StartWith(const fs::path& dir, const fs::path& home, const fs::path& err) {
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{TAVRO_APP_PATH, "--simulate=absent"},
      std::map<std::string, std::string>{{"TAVRO_AUTOMATION", dir.string()},
                                         {"XDG_CONFIG_HOME", (home / "config").string()},
                                         {"XDG_RUNTIME_DIR", (home / "config").string()},
                                         {"GSETTINGS_BACKEND", "memory"},
                                         {"NO_AT_BRIDGE", "1"}},
      "TAVRO_", err.string());
}

TEST(AppAutomation, AFolderOthersMayWriteInIsRefusedBeforeAnythingStarts) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("auto-refused");
  struct Case {
    const char* name;
    int mode;  // -1: a plain file
    const char* reason;
  } cases[] = {{"group", 0770, "others may write"},
               {"world", 0777, "others may write"},
               {"sticky", 01733, "others may write"},
               {"file", -1, "is no folder"}};
  for (const Case& c : cases) {
    const fs::path dir = home / c.name;
    if (c.mode < 0) {
      WriteFile(dir, {1});
    } else {
      fs::create_directories(dir);
      ASSERT_EQ(::chmod(dir.c_str(), static_cast<mode_t>(c.mode)), 0);
      std::ofstream(dir / "in") << "close\n";  // planted by another user
    }
    const fs::path err = home / (std::string(c.name) + ".err");
    const auto p = StartWith(dir, home, err);
    int status = -1;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!p->Exited(status) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(status, 2) << c.name;
    std::ifstream f(err);
    const std::string text((std::istreambuf_iterator<char>(f)), {});
    EXPECT_NE(text.find("tavro: TAVRO_AUTOMATION: " + dir.string() + ": " + c.reason), std::string::npos)
        << c.name << ": " << text;
    if (c.mode >= 0) {
      EXPECT_TRUE(fs::exists(dir / "in")) << c.name << ": nothing taken";
      EXPECT_FALSE(fs::exists(dir / "state")) << c.name << ": nothing written";
    }
  }
}

TEST(AppAutomation, TheStateIsTheUsersAloneAndALinkLeftAtItsTemporaryNameIsNotFollowed) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("auto-state");
  const fs::path victim = home / "victim";
  WriteFile(victim, {'v'});
  {
    const fs::path named = home / "made-by-the-program";  // missing: made for the user alone
    const auto p = StartWith(named, home, home / "made.err");
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(named / "state") && std::chrono::steady_clock::now() < end) {
      std::ofstream(named / "in.tmp") << "state\n";  // the folder is there once this can be made
      std::error_code ec;
      fs::rename(named / "in.tmp", named / "in", ec);
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(ModeOf(named), 0700u);
    EXPECT_EQ(ModeOf(named / "state"), 0600u);
  }  // ended here: the next copy must not meet it
  App app("absent", home);
  ASSERT_FALSE(app.WaitUntil([](State& s) { return s["windows"] == "1"; }).empty());
  EXPECT_EQ(ModeOf(app.Folder() / "state"), 0600u);
  fs::create_symlink(victim, app.Folder() / "state.tmp");
  ASSERT_FALSE(app.Query().empty());
  EXPECT_EQ(ReadFile(victim), std::vector<std::uint8_t>{'v'});
  EXPECT_EQ(ModeOf(app.Folder() / "state"), 0600u);
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppAutomation, ALineThatCannotBeReadIsReportedAndSkipped) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("auto-lines");
  App app("absent", home);
  ASSERT_FALSE(app.WaitUntil([](State& s) { return s["windows"] == "1"; }).empty());
  const std::vector<std::string> bad = {"cmd x",       "chip 99999999999", "cmd 1x", "answer",
                                        "caret 5",     "caret 1 z",        "char -1", "frobnicate 3",
                                        "chip \x1b[2J"};
  ASSERT_TRUE(app.Send(bad));
  State s = app.WaitUntil([&](State& st) { return st["ignored"] == std::to_string(bad.size()); });
  EXPECT_EQ(s["ignored"], std::to_string(bad.size()));
  const std::string err = app.Stderr();
  for (const char* shown : {"line ignored (not a number that fits: 'x'): cmd x", "chip 99999999999",
                            "unknown command): frobnicate 3", "chip \\x1B[2J"})
    EXPECT_NE(err.find(shown), std::string::npos) << shown << "\n" << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << "no control byte reaches the terminal";
  // The program goes on taking lines.
  ASSERT_TRUE(app.Send({"chip 3"}));
  s = app.WaitUntil([](State& st) { return st["chip"] == "3"; });
  EXPECT_EQ(s["chip"], "3");
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace tavro::guitest
