// SPDX-License-Identifier: GPL-3.0-or-later
// The profile file means what it says: values are read exactly as written
// ("$HOME" and backslashes stay), what the program writes reads back the
// same after a restart, a user's edits while the program runs survive its
// next save, a profile that is a link stays one, and a folder the user made
// keeps its mode.
#include "app_harness.h"

namespace tavro::guitest {
namespace {

constexpr int kOpen = 57601, kRecentFirst = 57616;

fs::path ProfileFile(const fs::path& home) { return home / "config" / "tavro" / "tavro.ini"; }

std::string Text(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A shell script the program finds instead of a desktop tool.
void WriteScript(const fs::path& p, const std::string& body) {
  std::ofstream(p, std::ios::trunc) << "#!/bin/sh\n" << body;
  fs::permissions(p, fs::perms::owner_all);
}

// The dump's bytes begin the image (the rest is the chip's blank).
bool Loaded(State& s, const std::vector<std::uint8_t>& dump) { return s["image"].rfind(Hex(dump), 0) == 0; }

std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "|" : "") + v[i];
  return out;
}

TEST(AppProfile, ValuesWrittenByHandAreReadAsWritten) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("profile-by-hand");
  const std::string dir = home.string();
  // Each name a file of its own: a different dump is what a wrong reading
  // would open.
  const std::vector<std::string> names = {dir + "/dump_$HOME.bin", dir + "/x\\$y.bin", dir + "/a\\\\b\\n.bin",
                                          dir + "/\"q\" ${HOME} %HOME%.bin"};
  for (std::size_t i = 0; i < names.size(); ++i) WriteFile(names[i], std::vector<std::uint8_t>(16, 0x10 + i));
  const fs::path bin = home / "bin", opened = home / "opened";
  fs::create_directories(bin);
  WriteScript(bin / "xdg-open", "printf '%s' \"$1\" > '" + opened.string() + "'\n");
  fs::create_directories(home / "config" / "tavro");
  std::ofstream(ProfileFile(home)) << "[Recent File List]\nFile1=" << names[0] << "\nFile2=" << names[1]
                                   << "\nFile3=" << names[2] << "\nFile4=" << names[3]
                                   << "\n[Settings]\nHomePage=http://a.test/$HOME/x\\y\n";
  const char* path = std::getenv("PATH");
  App app("absent", home, {}, {"LANG=C", "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")});
  State s = app.WaitUntil([](State& st) { return st["windows"] == "1" && st["busy"] == "0"; });
  EXPECT_EQ(s["recent"], Joined(names));
  for (std::size_t i = 0; i < names.size(); ++i) {
    app.Send({"cmd " + std::to_string(kRecentFirst + static_cast<int>(i))});
    s = app.WaitIdle();
    EXPECT_TRUE(Loaded(s, std::vector<std::uint8_t>(16, 0x10 + i))) << names[i];
    EXPECT_EQ(s["boxes"], "0") << names[i] << ": " << s["box0"];
    // The entry opened moves to the top; put the list back as it was.
    app.Send({"cmd " + std::to_string(kRecentFirst + static_cast<int>(i))});
  }
  app.Send({"link"});
  for (int i = 0; i < 400 && !fs::exists(opened); ++i) std::this_thread::sleep_for(25ms);
  EXPECT_EQ(Text(opened), "http://a.test/$HOME/x\\y");
  app.WaitIdle();
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppProfile, WhatTheProgramWritesReadsBackTheSameAfterARestart) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("profile-round-trip");
  const std::string dir = home.string();
  const std::vector<std::string> names = {dir + "/dump_$HOME.bin", dir + "/x\\$y \\\\.bin ",
                                          dir + "/\"q\"\t%41 ${HOME}.bin", dir + "/ lead #c ;d=[e]"};
  for (std::size_t i = 0; i < names.size(); ++i) WriteFile(names[i], std::vector<std::uint8_t>(8, 0x20 + i));
  {
    App app("absent", home);
    ASSERT_FALSE(app.WaitUntil([](State& st) { return st["windows"] == "1"; }).empty());
    for (const auto& n : names) {
      app.Send({"dialog " + n, "cmd " + std::to_string(kOpen)});
      app.WaitIdle();
    }
    State s = app.Query();
    EXPECT_EQ(s["recent"], Joined({names[3], names[2], names[1], names[0]}));
    app.Send({"close"});
    EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
  }
  App again("absent", home);
  State s = again.WaitUntil([](State& st) { return st["windows"] == "1"; });
  EXPECT_EQ(s["recent"], Joined({names[3], names[2], names[1], names[0]})) << Text(ProfileFile(home));
  again.Send({"cmd " + std::to_string(kRecentFirst + 3)});
  s = again.WaitIdle();
  EXPECT_TRUE(Loaded(s, std::vector<std::uint8_t>(8, 0x20)));
  again.Send({"close"});
  EXPECT_EQ(again.WaitExit(), std::optional<int>(0));
}

TEST(AppProfile, AUsersEditsWhileTheProgramRunsSurviveItsNextSave) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("profile-edits");
  const fs::path dump = home / "d.bin";
  WriteFile(dump, std::vector<std::uint8_t>(8, 1));
  App app("absent", home);
  ASSERT_FALSE(app.WaitUntil([](State& st) { return st["windows"] == "1"; }).empty());
  // The user edits the profile as an editor would: a new file in its place.
  std::string text = Text(ProfileFile(home));
  const std::string old = "HomePage=http://www.harvel.test/";
  ASSERT_NE(text.find(old), std::string::npos) << text;
  text.replace(text.find(old), old.size(), "HomePage=http://changed.test/");
  text += "[Mine]\nKey=kept\n";
  std::ofstream(ProfileFile(home).string() + ".new") << text;
  fs::rename(ProfileFile(home).string() + ".new", ProfileFile(home));

  app.Send({"dialog " + dump.string(), "cmd " + std::to_string(kOpen)});  // saves the recent list
  State s = app.WaitIdle();
  EXPECT_EQ(s["recent"], dump.string());
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
  const std::string now = Text(ProfileFile(home));
  EXPECT_NE(now.find("HomePage=http://changed.test/"), std::string::npos) << now;
  EXPECT_NE(now.find("[Mine]\nKey=kept\n"), std::string::npos) << now;
  EXPECT_NE(now.find("File1=" + dump.string()), std::string::npos) << now;
}

TEST(AppProfile, ALinkStaysALinkAndTheUsersFolderKeepsItsMode) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("profile-link");
  const fs::path dump = home / "d.bin", kept = home / "dotfiles" / "tavro.ini";
  WriteFile(dump, std::vector<std::uint8_t>(8, 1));
  fs::create_directories(kept.parent_path());
  std::ofstream(kept) << "[Mine]\nKey=kept\n";
  const fs::path folder = home / "config" / "tavro";
  fs::create_directories(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);  // the user's choice
  fs::create_symlink(fs::path("..") / ".." / "dotfiles" / "tavro.ini", ProfileFile(home));
  App app("absent", home);
  ASSERT_FALSE(app.WaitUntil([](State& st) { return st["windows"] == "1"; }).empty());
  app.Send({"dialog " + dump.string(), "cmd " + std::to_string(kOpen)});
  app.WaitIdle();
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
  EXPECT_TRUE(fs::is_symlink(ProfileFile(home)));
  const std::string now = Text(kept);
  EXPECT_NE(now.find("[Mine]\nKey=kept\n"), std::string::npos) << now;
  EXPECT_NE(now.find("File1=" + dump.string()), std::string::npos) << now;
  EXPECT_NE(now.find("HomePage="), std::string::npos) << now;
  EXPECT_EQ(ModeOf(folder), 0750u);

  const fs::path fresh = FreshDir("profile-fresh");  // made by the program: the user's alone
  App first("absent", fresh);
  ASSERT_FALSE(first.WaitUntil([](State& st) { return st["windows"] == "1"; }).empty());
  EXPECT_EQ(ModeOf(fresh / "config" / "tavro"), 0700u);
  first.Send({"close"});
  EXPECT_EQ(first.WaitExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace tavro::guitest
