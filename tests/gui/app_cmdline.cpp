// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's command line, read before the toolkit starts: help
// and version without any display, usage errors as one line and status 2.
// Also the single-instance lock after a copy that was killed.
#include <signal.h>
#include <stdio.h>

#include <algorithm>
#include <sys/wait.h>

#include "app_harness.h"

namespace tavro::guitest {
namespace {

struct Outcome {
  int status = -1;
  std::string out;  // standard output and error together
};

// The program with no display at all, through the shell only for the
// redirection (the arguments here are fixed texts).
Outcome RunWithoutDisplay(const std::string& args) {
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u TAVRO_SIMULATE '" +
                          std::string(TAVRO_APP_PATH) + "' " + args + " 2>&1";
  Outcome r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

std::size_t Lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(AppCommandLine, HelpAndVersionNeedNoDisplay) {
  Outcome help = RunWithoutDisplay("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: tavro", 0), 0u) << help.out;
  Outcome version = RunWithoutDisplay("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("tavro ") + TAVRO_VERSION + "\n");
}

TEST(AppCommandLine, UsageErrorsAreOneLineAndStatusTwo) {
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"--bogus", "unknown option '--bogus'"},
      {"--simulate=24C99", "24C99"},
      {"--simulate 24C99", "24C99"},
      {"--simulate", "--simulate needs a value"},
      {"--simulate=", "--simulate needs a value"},
      {"a.bin b.bin", "more than one dump file"},
  };
  for (const Case& c : cases) {
    Outcome r = RunWithoutDisplay(c.args);
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.out;
    EXPECT_EQ(Lines(r.out), 1u) << c.args << ": " << r.out;
    EXPECT_EQ(r.out.rfind("tavro: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
}

// "--simulate SIM" is "--simulate=SIM": the program starts on that chip.
TEST(AppCommandLine, SimulateTakesItsValueAsTheNextWord) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("simword");
  // The harness adds "--simulate=absent"; the later word wins.
  App app("absent", home, {"--simulate", "24C16"});
  State s = app.WaitUntil([](State& st) { return st["windows"] == "1" && st["busy"] == "0"; });
  EXPECT_EQ(s["chip"], "3");  // identified as the 24C16
  app.Send({"close"});
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
}

// A copy that was killed leaves its lock file with its pid behind; the next
// start is not refused.
TEST(AppCommandLine, AKilledCopyDoesNotKeepTheNextOut) {
  TAVRO_NEED_DISPLAY();
  const fs::path home = FreshDir("stalelock");
  {
    App first("absent", home);
    ASSERT_FALSE(first.WaitUntil([](State& st) { return st["windows"] == "1"; }).empty());
  }  // killed with SIGKILL here
  // As if the old pid now belonged to another running program.
  std::ofstream(home / "run" / "PreventSecondInstance", std::ios::trunc) << ::getpid() << "\n";
  App next("absent", home);
  State s = next.WaitUntil([](State& st) { return st["windows"] == "1"; });
  EXPECT_EQ(s["boxes"], "0");
  next.Send({"close"});
  EXPECT_EQ(next.WaitExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace tavro::guitest
