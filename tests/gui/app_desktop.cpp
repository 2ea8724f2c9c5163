// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program on desktops unlike a bare X server: a slow browser
// start.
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
  App app("absent", home, {}, {"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")});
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

}  // namespace
}  // namespace tavro::guitest
