// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program as a user runs it, against the simulated programmer:
// start-up, the device commands end to end (checked in the simulated chip's
// file), refusals, the single-instance rule, dump files, recent files, the
// image during an operation and closing during one. The rules themselves
// are covered headless (tests/view); here the windows and threads are real.
#include "app_harness.h"

namespace tavro::guitest {
namespace {

std::vector<std::uint8_t> Pattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 13 + seed) & 0xFF);
  return b;
}
std::string FF(std::size_t n) { return std::string(n * 2, 'f'); }

std::vector<int> Ints(const std::string& csv) {
  std::vector<int> v;
  std::stringstream ss(csv);
  for (std::string x; std::getline(ss, x, ',');) v.push_back(std::stoi(x));
  return v;
}

TEST(AppProgram, StartsWithoutProgrammerAsA24C04InTheFixedWindow) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("absent");
  App app("absent", home);
  ASSERT_TRUE(app.Started());
  State s = app.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
  EXPECT_EQ(s["windows"], "1");
  EXPECT_EQ(s["chip"], "1");
  EXPECT_EQ(s["imageLength"], "512");
  EXPECT_EQ(s["image"], FF(512));
  EXPECT_EQ(s["pane2"], "BM1");
  EXPECT_EQ(s["boxes"], "0");
  EXPECT_EQ(s["title"], "无标题 - Harvel_存储器读写器");
  // 367 x 460 at screen width / 2 - 180, height / 2 - 230.
  const auto screen = Ints(s["screen"]), frame = Ints(s["frame"]);
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_EQ(frame[0], screen[0] / 2 - 180);
  EXPECT_EQ(frame[1], screen[1] / 2 - 230);
  EXPECT_EQ(frame[2], 367);
  EXPECT_EQ(frame[3], 460);
  // The hex editor stays whole inside the view, above the status bar.
  const auto client = Ints(s["client"]), view = Ints(s["view"]), hex = Ints(s["hexeditor"]),
             bar = Ints(s["statusbar"]);
  EXPECT_GE(hex[0], 0);
  EXPECT_GE(hex[1], 0);
  EXPECT_LE(hex[0] + hex[2], view[2]);
  EXPECT_LE(hex[1] + hex[3], view[3]);
  EXPECT_GE(hex[3], 200);
  EXPECT_EQ(bar[1] + bar[3], client[1]);
  EXPECT_LE(view[1] + view[3], bar[1]);
  // The profile holds the web-address settings, the user's alone.
  EXPECT_EQ(ProfileSetting(home.string(), "HomePage"), "http://www.harvel.test/");
  EXPECT_TRUE(ProfileIsPrivate(home.string()));
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppProgram, ReadEditWriteVerifyEraseReachTheChip) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("cycle");
  const fs::path chip = home / "chip.bin";
  const auto data = Pattern(2048, 5);
  WriteFile(chip, data);
  App app("24C16:" + chip.string(), home);
  State s = app.WaitUntil([](State& st) { return st["chip"] == "3"; });
  EXPECT_EQ(s["image"], FF(2048));  // auto-select: the 24C16's blank image
  EXPECT_EQ(s["pane0"], "成功");

  app.Send({"cmd 32779"});  // read
  s = app.WaitUntil([&](State& st) { return st["busy"] == "0" && st["image"] == Hex(data); });
  EXPECT_EQ(s["image"], Hex(data));

  app.Send({"caret 0 2", "char 97", "char 98"});  // on byte 0's high digit, type "ab"
  auto edited = data;
  edited[0] = 0xAB;
  s = app.Query();
  ASSERT_TRUE(s["image"] == Hex(edited)) << s["image"].substr(0, 16);

  app.Send({"cmd 32780"});  // write: asked first
  s = app.WaitForBox(1);
  EXPECT_EQ(s["box0"], "Harvel_存储器读写器|您确认要写入此数据吗?");
  app.Send({"answer 6"});
  s = app.WaitIdle();
  EXPECT_EQ(ReadFile(chip), edited);

  app.Send({"cmd 32781"});  // verify
  s = app.WaitIdle();
  EXPECT_EQ(s["pane0"], "成功");

  app.Send({"cmd 32796"});  // erase, answered No: nothing happens
  app.WaitForBox(2);
  app.Send({"answer 7"});
  app.WaitIdle();
  EXPECT_EQ(ReadFile(chip), edited);
  app.Send({"cmd 32796"});
  s = app.WaitForBox(3);
  EXPECT_EQ(s["box2"], "Harvel_存储器读写器|您确认要擦除数据吗?");
  app.Send({"answer 6"});
  s = app.WaitIdle();
  EXPECT_EQ(ReadFile(chip), std::vector<std::uint8_t>(2048, 0xFF));
  EXPECT_EQ(s["image"], Hex(edited));  // erasing leaves the image

  app.Send({"cmd 32781"});  // now the chip differs from the image
  s = app.WaitUntil([](State& st) { return st["pane0"] != "正在校验" && st["busy"] == "0"; });
  EXPECT_EQ(s["pane0"].substr(0, std::string("失败").size()), "失败");
  app.Send({"close"});  // the edited image is asked about first: not saved
  app.WaitForBox(4);
  app.Send({"answer 7"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppProgram, AMismatchingChipIsRefusedAndAFailedTransferKeepsTheImage) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("refuse");
  const fs::path chip = home / "chip.bin";
  WriteFile(chip, Pattern(2048, 1));
  // Transfers: auto-select 2, the check 2, the worker's chip report 1, then
  // the blocks: the 12th fails inside the read.
  App app("24C16:" + chip.string() + ",fail-at=12", home);
  app.WaitUntil([](State& st) { return st["chip"] == "3"; });
  app.Send({"chip 1"});  // the user picks 24C04
  State s = app.Query();
  EXPECT_EQ(s["imageLength"], "512");
  app.Send({"cmd 32779"});
  s = app.WaitForBox(1);
  EXPECT_EQ(s["box0"], "Harvel_存储器读写器|存储器类型选择错误!请重新选择,建议<自动选择>!!");
  app.Send({"answer 1"});
  s = app.WaitIdle();
  EXPECT_EQ(s["image"], FF(512));
  EXPECT_EQ(s["enabled.32779"], "1");

  app.Send({"chip 3"});  // back to the 24C16; the check passes, the read fails
  app.Send({"cmd 32779"});
  s = app.WaitUntil([](State& st) { return st["busy"] == "0" && st["pane0"] == "失败"; });
  EXPECT_EQ(s["pane0"], "失败");
  EXPECT_EQ(s["image"], FF(2048));
  EXPECT_EQ(s["enabled.32779"], "1");
  EXPECT_EQ(s["toolbar"], "1");
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

TEST(AppProgram, ASecondCopyIsRefusedWithItsBox) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("single");
  App first("absent", home);
  ASSERT_FALSE(first.WaitUntil([](State& st) { return st["windows"] == "1"; }).empty());
  App second("absent", home);
  State s = second.WaitUntil([](State& st) { return st["boxes"] == "1"; });
  EXPECT_EQ(s["box0"], "tavro|程序已经运行!");
  EXPECT_EQ(s["windows"], "0");
  second.Send({"answer 1"});
  const auto rc = second.WaitExit();
  ASSERT_TRUE(rc.has_value());
  EXPECT_NE(*rc, 0);
  EXPECT_EQ(first.Query()["windows"], "1");  // the first runs on
  first.Send({"close"});
  EXPECT_EQ(first.WaitExit(), std::optional<int>(0));
  App third("absent", home);  // after the first has gone: starts
  EXPECT_EQ(third.WaitUntil([](State& st) { return st["windows"] == "1"; })["boxes"], "0");
}

TEST(AppProgram, DumpFilesTitlesAndRecentFilesAcrossRuns) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("dumps");
  const fs::path a = home / "a.bin", b = home / "b.bin";
  WriteFile(a, Pattern(512, 2));
  WriteFile(b, Pattern(100, 3));
  const std::string recentThree = ShownPath(a.string()) + "|" + ShownPath((home / "saved.bin").string()) + "|" +
                                  ShownPath(b.string());
  {
    App app("absent", home, {a.string()});  // a dump on the command line is loaded
    State s = app.WaitUntil([](State& st) { return st["windows"] == "1"; });
    EXPECT_EQ(s["image"], Hex(Pattern(512, 2)));
    EXPECT_EQ(s["title"], ShownPath(a.string()) + " - Harvel_存储器读写器");
    app.Send({"dialog " + b.string(), "cmd 57601"});
    s = app.Query();
    auto expected = Pattern(100, 3);
    expected.resize(512, 0xFF);
    EXPECT_EQ(s["image"], Hex(expected));
    EXPECT_EQ(s["recent"], ShownPath(b.string()) + "|" + ShownPath(a.string()));
    EXPECT_EQ(s["enabled.57616"], "1");
    app.Send({"dialog " + (home / "saved").string(), "cmd 57604"});  // ".bin" appended
    s = app.Query();
    EXPECT_EQ(ReadFile(home / "saved.bin"), expected);
    EXPECT_EQ(s["title"], ShownPath((home / "saved.bin").string()) + " - Harvel_存储器读写器");
    app.Send({"cmd 57618"});  // third entry: a.bin
    s = app.Query();
    EXPECT_EQ(s["image"], Hex(Pattern(512, 2)));
    EXPECT_EQ(s["recent"], recentThree);
    app.Send({"close"});
    EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
  }
  fs::remove(b);
  App again("absent", home);  // the list came back from the profile
  State s = again.WaitUntil([](State& st) { return st["windows"] == "1"; });
  EXPECT_EQ(s["recent"], recentThree);
  again.Send({"cmd 57618"});  // b.bin is gone
  s = again.WaitForBox(1);
  EXPECT_EQ(s["box0"], "tavro|当前文件不存在!");
  again.Send({"answer 1"});
  s = again.WaitIdle();
  EXPECT_EQ(s["recent"], recentThree);
  again.Send({"close"});
  EXPECT_EQ(again.WaitExit(), std::optional<int>(0));
}

TEST(AppProgram, DuringAnOperationTheImageIsReadOnlyAndClosingStopsIt) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("busy");
  const fs::path chip = home / "chip.bin";
  const auto data = Pattern(16384, 9);
  WriteFile(chip, data);
  // 1025 transfers of 3 ms: a read of about three seconds.
  App app("24C128:" + chip.string() + ",latency-us=3000", home);
  app.WaitUntil([](State& st) { return st["chip"] == "6"; });
  app.Send({"cmd 32779"});
  State s = app.WaitUntil([](State& st) { return st["busy"] == "1"; });
  ASSERT_EQ(s["busy"], "1");
  EXPECT_EQ(s["readonly"], "1");
  for (const char* id : {"32779", "32780", "32781", "32796", "57601", "57604"})
    EXPECT_EQ(s[std::string("enabled.") + id], "0") << id;
  EXPECT_EQ(s["toolbar"], "0");
  EXPECT_EQ(s["chiplist"], "0");
  const std::string before = s["image"];
  app.Send({"caret 0 2", "char 97", "char 98", "cmd 57600", "cmd 32796"});  // typing, Ctrl+N, erase
  s = app.Query();
  EXPECT_EQ(s["image"], before);
  EXPECT_EQ(s["boxes"], "0");
  s = app.WaitIdle();
  EXPECT_EQ(s["image"], Hex(data));
  EXPECT_EQ(s["readonly"], "0");
  EXPECT_EQ(s["enabled.32796"], "1");
  EXPECT_EQ(s["toolbar"], "1");

  // Closing in the middle of a read: the worker stops at its next block,
  // the program ends cleanly and the chip is untouched.
  app.Send({"cmd 32779"});
  app.WaitUntil([](State& st) { return st["busy"] == "1"; });
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(10s), std::optional<int>(0));
  EXPECT_EQ(ReadFile(chip), data);
}

TEST(AppProgram, AboutBoxAndCtrlNChangeOnlyWhatTheyShould) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("about");
  const fs::path chip = home / "chip.bin", dump = home / "d.bin";
  WriteFile(dump, Pattern(2048, 4));
  App app("24C16:" + chip.string(), home, {dump.string()});
  State s = app.WaitUntil([](State& st) { return st["chip"] == "3"; });
  ASSERT_EQ(s["image"], Hex(Pattern(2048, 4)));
  app.Send({"cmd 57664"});  // About: modal over the window, nothing else changes
  s = app.WaitUntil([](State& st) { return st["modal"] == "1"; });
  EXPECT_EQ(s["modal"], "1");
  app.Send({"endmodal"});
  s = app.WaitIdle();
  EXPECT_EQ(s["image"], Hex(Pattern(2048, 4)));
  EXPECT_EQ(s["title"], ShownPath(dump.string()) + " - Harvel_存储器读写器");
  app.Send({"cmd 57600"});  // Ctrl+N: fresh image, identification again, the untitled title
  s = app.WaitIdle();
  EXPECT_EQ(s["image"], FF(2048));
  EXPECT_EQ(s["chip"], "3");
  EXPECT_EQ(s["title"], "无标题 - Harvel_存储器读写器");
  EXPECT_EQ(s["boxes"], "0");
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace tavro::guitest
