// SPDX-License-Identifier: GPL-3.0-or-later
// The technician's tools in the real program, started by their keys
// (xdotool): a HEX file made by tavro-cli opened, write and verify on a
// write-protected chip (fails where the plain write says success), the
// blank check, the checksums dialog against tavro-cli's checksum, the data
// inspector beside the window and an edit made in it, and a save as
// S-records that tavro-cli reads back to the same bytes.
#include "app_harness.h"

#include <cstdio>
#include <cstdlib>

#include "res/Resources.h"

namespace tavro::guitest {
namespace {

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }
int Xdo(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

bool FocusWindow(App& app) {
  return Xdo("search --sync --onlyvisible --pid " + std::to_string(app.Pid()) + " --name Harvel windowfocus --sync") == 0;
}

// The program's other visible window (the inspector): the one whose name
// does not hold the main window's.
bool FocusOtherWindow(App& app) {
  const std::string pid = std::to_string(app.Pid());
  return std::system(("for w in $(xdotool search --onlyvisible --pid " + pid +
                      "); do xdotool getwindowname $w | grep -q Harvel || xdotool windowfocus --sync $w; done "
                      ">/dev/null 2>&1")
                         .c_str()) == 0;
}

std::vector<std::uint8_t> Pattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 13 + seed + (i >> 8)) & 0xFF);
  return b;
}

std::vector<int> Ints(const std::string& csv) {
  std::vector<int> v;
  std::stringstream ss(csv);
  for (std::string x; std::getline(ss, x, ',');) v.push_back(std::stoi(x));
  return v;
}

// tavro-cli's exit status; its stdout in out.
int Cli(const fs::path& home, const std::string& args, std::string* out = nullptr) {
  const fs::path file = home / "cli.out";
  const int rc = std::system(("cd '" + home.string() + "' && '" TAVRO_CLI_PATH "' " + args + " >'" + file.string() +
                              "' 2>/dev/null")
                                 .c_str());
  if (out) {
    std::ifstream f(file);
    *out = std::string(std::istreambuf_iterator<char>(f), {});
  }
  return WEXITSTATUS(rc);
}

TEST(AppTools, FilesWriteAndVerifyBlankCheckChecksumsAndTheInspectorByTheirKeys) {
  TAVRO_NEED_DISPLAY();
  if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
  const fs::path home = FreshDir("tools");
  const auto old = Pattern(2048, 1), wanted = Pattern(2048, 77);
  WriteFile(home / "chip.bin", old);
  // The file to write, as tavro-cli reads a chip into Intel HEX.
  WriteFile(home / "source.bin", wanted);
  ASSERT_EQ(Cli(home, "--simulate=24C16:source.bin read wanted.hex"), 0);
  App app("24C16:" + (home / "chip.bin").string() + ",write-protect", home);
  State s = app.WaitUntil([](State& st) { return st["chip"] == "3" && st["busy"] == "0"; });
  ASSERT_EQ(s["chip"], "3");
  EXPECT_NE(s["menus"].find("比较EEPROM(&C)|写入并校验(&V)|查空(&B)||"), std::string::npos) << s["menus"];
  EXPECT_NE(s["menus"].find("||工具(&T):校验和(&S)...|数据检查器(&I)||"), std::string::npos) << s["menus"];

  // Open the HEX file: every byte given, so no box.
  ASSERT_TRUE(FocusWindow(app));
  app.Send({"dialog " + (home / "wanted.hex").string()});
  Xdo("key ctrl+o");
  s = app.WaitUntil([&](State& st) { return st["image"] == Hex(wanted); });
  ASSERT_EQ(s["image"], Hex(wanted));
  EXPECT_EQ(s["boxes"], "0");
  EXPECT_EQ(s["recent"], (home / "wanted.hex").string());

  // Write and verify: the question, the write, the read-back; the chip kept
  // its bytes, so it fails, says where and marks every byte it kept, as a
  // verify does.
  Xdo("key ctrl+shift+w");
  s = app.WaitForBox(1);
  ASSERT_EQ(s["box0"], "Harvel_存储器读写器|您确认要写入此数据吗?");
  app.Send({"answer 6"});
  s = app.WaitForBox(2);
  EXPECT_EQ(s["pane0"], "失败: 2048 字节不同,共 1 处");
  EXPECT_NE(s["box1"].find("回读校验失败:地址 0x0000"), std::string::npos) << s["box1"];
  EXPECT_EQ(s["caret"], "0");
  app.Send({"answer 1"});
  s = app.WaitIdle();
  EXPECT_TRUE(ReadFile(home / "chip.bin") == old);

  // The plain write on the same chip says success: it reads nothing back.
  app.Send({"cmd " + std::to_string(res::ID_WRITE_EEPROM)});
  app.WaitForBox(3);
  app.Send({"answer 6"});
  s = app.WaitUntil([](State& st) { return st["busy"] == "0" && st["pane0"] == "成功"; });
  EXPECT_EQ(s["pane0"], "成功");

  // Blank check: not blank, how many and where; the image stays.
  ASSERT_TRUE(FocusWindow(app));
  Xdo("key ctrl+shift+b");
  s = app.WaitForBox(4);
  EXPECT_EQ(s["pane0"], "芯片非空");
  EXPECT_NE(s["box3"].find("芯片非空:"), std::string::npos) << s["box3"];
  EXPECT_EQ(s["image"], Hex(wanted));
  app.Send({"answer 1"});
  app.WaitIdle();

  // Checksums of the image: the same values as tavro-cli's checksum of a
  // chip holding these bytes.
  ASSERT_TRUE(FocusWindow(app));
  Xdo("key ctrl+shift+k");
  s = app.WaitUntil([](State& st) { return !st["checksum0"].empty(); });
  WriteFile(home / "same.bin", wanted);
  std::string cli;
  ASSERT_EQ(Cli(home, "--simulate=24C16:same.bin checksum", &cli), 0);
  auto value = [&](int row) { return s["checksum" + std::to_string(row)].substr(s["checksum" + std::to_string(row)].rfind('=') + 1); };
  EXPECT_NE(cli.find("CRC-32  " + value(0) + "\n"), std::string::npos) << cli;
  EXPECT_NE(cli.find("SHA-256 " + value(1) + "\n"), std::string::npos) << cli;
  EXPECT_NE(cli.find("CRC-16  " + value(2) + "\n"), std::string::npos) << cli;
  EXPECT_NE(cli.find("SUM-8   " + value(3) + " (two's complement " + value(4) + ")\n"), std::string::npos) << cli;
  EXPECT_NE(cli.find("SUM-16  " + value(5) + " (two's complement " + value(6) + ")\n"), std::string::npos) << cli;
  EXPECT_NE(s["checksums.scope"].find("2048"), std::string::npos);
  app.Send({"endmodal"});
  s = app.WaitIdle();

  // The inspector: beside the window, never over it, at the caret.
  ASSERT_TRUE(FocusWindow(app));
  app.Send({"caret 16 0"});
  Xdo("key ctrl+shift+i");
  s = app.WaitUntil([](State& st) { return st["inspector"] == "1" && st["inspector.offset"] == "16"; });
  ASSERT_EQ(s["inspector"], "1");
  const auto f = Ints(s["frame"]), w = Ints(s["screen.inspector"]);
  ASSERT_EQ(f.size(), 4u);
  ASSERT_EQ(w.size(), 4u);
  const bool overlaps = w[0] < f[0] + f[2] && f[0] < w[0] + w[2] && w[1] < f[1] + f[3] && f[1] < w[1] + w[3];
  EXPECT_FALSE(overlaps) << s["frame"] << " / " << s["screen.inspector"];
  EXPECT_EQ(s["inspector.values"].substr(0, s["inspector.values"].find('|')), std::to_string(wanted[16]));
  // Its caret follows the editor's.
  app.Send({"caret 40 0"});
  s = app.WaitUntil([](State& st) { return st["inspector.offset"] == "40"; });
  EXPECT_EQ(s["inspector.offset"], "40");
  // A value typed into it (its first field, uint8) goes into the image.
  ASSERT_TRUE(FocusOtherWindow(app));
  Xdo("key --delay 60 ctrl+a 2 0 0 Return");
  s = app.WaitUntil([](State& st) { return st["image"].substr(80, 2) == "c8"; }, 5s);
  EXPECT_EQ(s["image"].substr(80, 2), "c8");
  EXPECT_EQ(s["modified"], "1");
  // The menu's key hides it again, from the inspector itself too.
  Xdo("key ctrl+shift+i");
  s = app.WaitUntil([](State& st) { return st["inspector"] == "0"; }, 5s);
  EXPECT_EQ(s["inspector"], "0");
  // The inspector's edit is one step of the editor's undo history; the Edit
  // menu's Undo and Redo are live as there is a step to take back or replay.
  const std::string undo = "enabled." + std::to_string(res::ID_EDIT_UNDO);
  const std::string redo = "enabled." + std::to_string(res::ID_EDIT_REDO);
  EXPECT_EQ(s[undo] + s[redo], "10");
  char before[3];
  std::snprintf(before, sizeof before, "%02x", wanted[40]);
  Xdo("key ctrl+z");
  s = app.WaitUntil([&](State& st) { return st["image"].substr(80, 2) == before; }, 5s);
  EXPECT_EQ(s["image"].substr(80, 2), before);
  EXPECT_EQ(s[redo], "1");
  Xdo("key ctrl+y");
  s = app.WaitUntil([](State& st) { return st["image"].substr(80, 2) == "c8"; }, 5s);
  EXPECT_EQ(s["image"].substr(80, 2), "c8");
  EXPECT_EQ(s[redo], "0");

  // Save as S-records: tavro-cli reads the file as the same bytes.
  auto edited = wanted;
  edited[40] = 200;
  app.Send({"dialog " + (home / "saved.s19").string()});
  Xdo("key ctrl+s");
  app.WaitUntil([&](State&) { return fs::exists(home / "saved.s19"); });
  ASSERT_TRUE(fs::exists(home / "saved.s19"));
  EXPECT_EQ(ReadFile(home / "saved.s19").front(), 'S');
  WriteFile(home / "edited.bin", edited);
  EXPECT_EQ(Cli(home, "--simulate=24C16:edited.bin verify saved.s19"), 0);
  s = app.Query();
  EXPECT_EQ(s["recent"].substr(0, s["recent"].find('|')), (home / "saved.s19").string());
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

// A HEX file that covers part of the chip loads over 0xFF and says how much
// it gave; a spoilt one is refused naming its line, and nothing changes.
TEST(AppTools, PartialAndSpoiltRecordFiles) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("records");
  App app("absent", home);
  State s = app.WaitUntil([](State& st) { return st["pane2"] == "BM1"; });
  {
    std::ofstream(home / "part.hex") << ":0400100001020304E2\n:00000001FF\n";
    std::ofstream(home / "bad.s19") << "S107001001020304DF\nS9030000FC\n";
  }
  app.Send({"dialog " + (home / "part.hex").string(), "cmd " + std::to_string(res::ID_FILE_OPEN)});
  s = app.WaitForBox(1);
  EXPECT_EQ(s["box0"], "tavro|文件只提供了 4 个字节(器件容量 512 字节),其余字节填充为 0xFF。");
  app.Send({"answer 1"});
  s = app.WaitIdle();
  std::string want(1024, 'f');
  want.replace(32, 8, "01020304");
  EXPECT_EQ(s["image"], want);
  app.Send({"dialog " + (home / "bad.s19").string(), "cmd " + std::to_string(res::ID_FILE_OPEN)});
  s = app.WaitForBox(2);
  // The state shows a box's first line; its name and line are below it
  // (tests/view: ABadRecordFileIsRefusedNamingItsLineAndChangesNothing).
  EXPECT_EQ(s["box1"], "tavro|无法读取数据文件:");
  app.Send({"answer 1"});
  s = app.WaitIdle();
  EXPECT_EQ(s["image"], want);
  EXPECT_EQ(s["recent"], (home / "part.hex").string());
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

// While an operation runs, the new chip commands are greyed and their keys
// start nothing; the program closes with the inspector open.
TEST(AppTools, TheChipToolsWaitForARunningOperation) {
  TAVRO_NEED_DISPLAY();
  if (!HaveXdotool()) GTEST_SKIP() << "xdotool missing";
  const fs::path home = FreshDir("toolsbusy");
  WriteFile(home / "chip.bin", Pattern(16384, 3));
  App app("24C128:" + (home / "chip.bin").string() + ",latency-us=3000", home);
  State s = app.WaitUntil([](State& st) { return st["chip"] == "6" && st["busy"] == "0"; });
  ASSERT_EQ(s["enabled.32810"], "1");
  ASSERT_EQ(s["enabled.32811"], "1");
  ASSERT_TRUE(FocusWindow(app));
  Xdo("key ctrl+shift+i");  // the inspector, open through what follows
  app.Send({"cmd " + std::to_string(res::ID_READ_EEPROM)});
  s = app.WaitUntil([](State& st) { return st["busy"] == "1"; });
  ASSERT_EQ(s["busy"], "1");
  EXPECT_EQ(s["enabled.32810"], "0");
  EXPECT_EQ(s["enabled.32811"], "0");
  EXPECT_EQ(s["enabled.32812"], "1");  // the checksums read only the image
  ASSERT_TRUE(FocusWindow(app));
  Xdo("key ctrl+shift+w ctrl+shift+b");
  s = app.WaitUntil([](State& st) { return st["busy"] == "0"; }, 60s);
  EXPECT_EQ(s["boxes"], "0");  // not even the write's question
  EXPECT_EQ(s["pane0"], "成功");
  EXPECT_EQ(s["image"], Hex(Pattern(16384, 3)));
  EXPECT_EQ(s["inspector"], "1");
  EXPECT_EQ(s["enabled.32810"], "1");
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace tavro::guitest
