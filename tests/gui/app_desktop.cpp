// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program on desktops unlike a bare X server: a slow browser
// start, a screen at twice the resolution.
#include <sys/stat.h>

#include "app_harness.h"

namespace tavro::guitest {
namespace {

void WriteScript(const fs::path& p, const std::string& body) {
  std::ofstream(p, std::ios::trunc) << "#!/bin/sh\n" << body;
  fs::permissions(p, fs::perms::owner_all);
}

// The desktop's opener takes its time (here: until the test lets it go).
// The window answers meanwhile; when the opener then fails, the link's
// error box follows. Were the opening on the window's thread, the window
// would answer only after giving up waiting for the opener, taking it as a
// success, and no box would come.
TEST(AppDesktop, ASlowOpenerNeverHoldsTheWindow) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("slowopen");
  const fs::path bin = home / "bin";
  fs::create_directories(bin);
  const std::string started = (home / "started").string(), release = (home / "release").string();
  WriteScript(bin / "xdg-open", ": > '" + started + "'\n" +
                                    "n=0\nwhile [ ! -e '" + release + "' ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done\n"
                                    "exit 4\n");
  WriteScript(bin / "xdg-settings", "exit 1\n");
  WriteScript(bin / "xdg-mime", "exit 1\n");
  const char* path = std::getenv("PATH");
  App app("absent", home, {}, {"LANG=C", "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")});
  ASSERT_FALSE(app.WaitUntil([](State& st) { return st["windows"] == "1" && st["busy"] == "0"; }).empty());

  ASSERT_TRUE(app.Send({"link"}));
  for (int i = 0; i < 400 && !fs::exists(started); ++i) std::this_thread::sleep_for(25ms);
  ASSERT_TRUE(fs::exists(started));
  State s = app.Query();  // answered while the opener still runs
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s["boxes"], "0");
  std::ofstream(release).put('\n');

  s = app.WaitForBox(1);
  EXPECT_EQ(s["box0"], "tavro|Unable to open hyperlink:");  // the rest is on the lines after
  app.Send({"answer 1"});
  app.WaitIdle();
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

std::vector<int> Numbers(const std::string& csv) {
  std::vector<int> out;
  std::stringstream in(csv);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::atoi(item.c_str()));
  return out;
}

// Under GDK_SCALE=2 the editor lays out in the window's units as at scale 1
// (the same cells), and a click on a byte's digits, in the screen's real
// pixels, puts the caret on that byte.
TEST(AppDesktop, AtScaleTwoAClickLandsOnTheByteUnderThePointer) {
  TAVRO_NEED_DISPLAY();
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  const fs::path home = FreshDir("scale2");
  State one, two;
  {
    App app("24C128", home);
    one = app.WaitUntil([](State& st) { return st["windows"] == "1" && st["busy"] == "0"; });
    app.Send({"close"});
    ASSERT_EQ(app.WaitExit(), std::optional<int>(0));
  }
  App app("24C128", home, {}, {"LANG=C", "GDK_SCALE=2"});
  two = app.WaitUntil([](State& st) { return st["windows"] == "1" && st["busy"] == "0"; });
  ASSERT_EQ(two["scale"], "2");
  const std::vector<int> c1 = Numbers(one["hexcells"]), c2 = Numbers(two["hexcells"]);
  ASSERT_EQ(c2.size(), 6u);
  EXPECT_EQ(std::vector<int>(c2.begin() + 2, c2.end()), std::vector<int>(c1.begin() + 2, c1.end()));
  EXPECT_EQ(two["hexeditor"], one["hexeditor"]);

  struct Target {
    int row, column, offset;
  } targets[] = {{2, 3, 19}, {0, 7, 7}, {5, 0, 40}};
  for (const Target& t : targets) {
    const int cw = c2[2], ch = c2[3], hexX = c2[4];
    // The middle of the byte's low digit, in the screen's pixels.
    const int x = 2 * (c2[0] + hexX + 3 * t.column * cw + cw + cw / 2);
    const int y = 2 * (c2[1] + t.row * ch + ch / 2);
    const std::string cmd = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    State s = app.WaitUntil([&](State& st) { return st["caret"] == std::to_string(t.offset); }, 10s);
    EXPECT_EQ(s["caret"], std::to_string(t.offset)) << t.row << "," << t.column;
  }
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

// With the desktop's text one and a half times as large, the fixed frame
// still shows whole editor rows, all three columns, and the status bar.
TEST(AppDesktop, LargerTextCutsNothingOff) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("dpi15");
  App app("24C128", home, {}, {"LANG=C", "GDK_DPI_SCALE=1.5"});
  State s = app.WaitUntil([](State& st) { return st["windows"] == "1" && st["busy"] == "0"; });
  const std::vector<int> cells = Numbers(s["hexcells"]), inner = Numbers(s["hexclient"]);
  const std::vector<int> client = Numbers(s["client"]), bar = Numbers(s["statusbar"]);
  ASSERT_EQ(cells.size(), 6u);
  ASSERT_EQ(inner.size(), 2u);
  ASSERT_EQ(bar.size(), 4u);
  const int cw = cells[2], ch = cells[3], charsX = cells[5];
  EXPECT_LE(charsX + 8 * cw, inner[0]) << "the character column is cut off";
  EXPECT_GE(inner[1] / ch, 1) << "not one whole row";
  EXPECT_LE(bar[1] + bar[3], client[1]);
  EXPECT_LE(bar[0] + bar[2], client[0]);
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace tavro::guitest
