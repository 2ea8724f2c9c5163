// SPDX-License-Identifier: GPL-3.0-or-later
// A dump file whose name is not UTF-8 (Linux names are bytes): it opens from
// the dialog and from the command line, the title and the recent-file menu
// show it with the undecodable byte replaced (U+FFFD), the toolkit asserts
// nothing, and the recent list keeps the exact bytes across a restart.
#include "app_harness.h"

namespace tavro::guitest {
namespace {

const std::string kTitleTail = " - Harvel_存储器读写器";
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

std::vector<std::uint8_t> Bytes(std::size_t n, int seed) {
  std::vector<std::uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 5 + seed);
  return b;
}

TEST(AppFileNames, ANameThatIsNotUtf8IsShownReplacedAndKeptAsBytes) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("names");
  const std::string dir = home.string();
  const std::string bad = dir + "/bad\xFF.bin", shown = dir + "/bad" + kReplacement + ".bin";
  const std::string good = dir + "/good.bin";
  WriteFile(fs::path(bad), Bytes(512, 1));
  WriteFile(fs::path(good), Bytes(512, 2));
  {
    App app("absent", home);
    ASSERT_FALSE(app.WaitUntil([](State& st) { return st["windows"] == "1"; }).empty());
    app.Send({"dialog " + bad, "cmd 57601"});  // open
    State s = app.WaitIdle();
    EXPECT_EQ(s["image"], Hex(Bytes(512, 1)));
    EXPECT_EQ(s["title"], shown + kTitleTail);
    EXPECT_EQ(s["recent"], bad);
    app.Send({"dialog " + good, "cmd 57601"});  // the menu is rebuilt with both
    s = app.WaitIdle();
    EXPECT_EQ(s["recent"], good + "|" + bad);
    EXPECT_EQ(s["menu.57617"], "&2 " + shown);
    app.Send({"cmd 57617"});  // the second entry: the bad name again
    s = app.WaitIdle();
    EXPECT_EQ(s["image"], Hex(Bytes(512, 1)));
    EXPECT_EQ(s["recent"], bad + "|" + good);
    app.Send({"close"});
    EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
    EXPECT_EQ(app.Stderr().find("assert"), std::string::npos) << app.Stderr();
  }
  {
    App again("absent", home);  // the list came back byte for byte
    State s = again.WaitUntil([](State& st) { return st["windows"] == "1"; });
    EXPECT_EQ(s["recent"], bad + "|" + good);
    again.Send({"cmd 57616"});
    s = again.WaitIdle();
    EXPECT_EQ(s["image"], Hex(Bytes(512, 1)));
    EXPECT_EQ(s["title"], shown + kTitleTail);
    again.Send({"close"});
    EXPECT_EQ(again.WaitExit(), std::optional<int>(0));
    EXPECT_EQ(again.Stderr().find("assert"), std::string::npos) << again.Stderr();
  }
  {
    App named("absent", home, {bad});  // on the command line
    State s = named.WaitUntil([](State& st) { return st["windows"] == "1"; });
    EXPECT_EQ(s["image"], Hex(Bytes(512, 1)));
    EXPECT_EQ(s["title"], shown + kTitleTail);
    EXPECT_EQ(s["recent"], bad + "|" + good);
    named.Send({"close"});
    EXPECT_EQ(named.WaitExit(), std::optional<int>(0));
    EXPECT_EQ(named.Stderr().find("assert"), std::string::npos) << named.Stderr();
  }
}

}  // namespace
}  // namespace tavro::guitest
