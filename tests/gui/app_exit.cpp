// SPDX-License-Identifier: GPL-3.0-or-later
// Every way out of the desktop program ends cleanly: exit status 0 and
// nothing printed from the moment of the close on (no toolkit criticals, no
// assertion, no sanitizer report, no abort). One row per way out; a row
// with a window manager runs on an X server of its own with openbox on it,
// where the window is focused and closed by the manager as a user closes it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "app_harness.h"

namespace tavro::guitest {
namespace {

// Output of a shell command line (its first line), or "" on failure.
std::string FirstLine(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buf{};
    if (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) out = buf.data();
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool OnPath(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A process of the fixture's, ended and reaped with it.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int st = 0;
    ::waitpid(pid, &st, 0);
  }
};

// An X server (Xvfb) with a window manager (openbox) on it.
class ManagedDisplay {
 public:
  ManagedDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> xvfb{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclose(&files, fds[0]);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    m_server.pid = Spawn(xvfb, &files, {});
    posix_spawn_file_actions_destroy(&files);
    ::close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 20000) == 1) {
      char c;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) return;
    m_display = ":" + number;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    m_wm.pid = Spawn({"openbox", "--sm-disable"}, &files, {"DISPLAY=" + m_display});
    posix_spawn_file_actions_destroy(&files);
    // The manager is up once it has named itself on the root window.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      if (FirstLine(X("xprop -root _NET_SUPPORTING_WM_CHECK")).find("window id") != std::string::npos) {
        m_ready = true;
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
  }

  bool Ready() const { return m_ready; }
  const std::string& Display() const { return m_display; }
  // A command line run against this display.
  std::string X(const std::string& command) const {
    return "DISPLAY=" + m_display + " timeout 20 " + command + " 2>/dev/null";
  }

 private:
  static pid_t Spawn(std::vector<std::string> argv, posix_spawn_file_actions_t* files,
                     const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, a[0], files, nullptr, a.data(), e.data()) != 0) return -1;
    return pid;
  }

  Child m_server, m_wm;  // the manager goes before its server
  std::string m_display;
  bool m_ready = false;
};

// What may never be printed while the program closes.
const char* const kFaults[] = {"CRITICAL", "WARNING", "assert", "runtime error", "Sanitizer",
                               "free()", "double free", "Aborted", "terminate called"};

struct ExitPath {
  const char* name;
  bool managed;                    // with a window manager
  std::vector<std::string> before;  // lines run first; a modal window is then awaited
  std::vector<std::string> close;   // the close itself ({}: the manager's Alt+F4)
};

void PrintTo(const ExitPath& row, std::ostream* os) { *os << row.name; }

class AppExit : public ::testing::TestWithParam<ExitPath> {};

TEST_P(AppExit, EndsCleanly) {
  TAVRO_NEED_DISPLAY();
  const ExitPath& row = GetParam();
  std::unique_ptr<ManagedDisplay> x;
  if (row.managed) {
    if (!OnPath("Xvfb") || !OnPath("openbox") || !OnPath("xdotool") || !OnPath("xprop") || !OnPath("wmctrl"))
      GTEST_SKIP() << "Xvfb, openbox, xdotool, xprop or wmctrl missing (scripts/install-deps installs them)";
    x = std::make_unique<ManagedDisplay>();
    ASSERT_TRUE(x->Ready()) << "no window manager came up";
  }
  const fs::path home = FreshDir(std::string("exit-") + row.name);
  const fs::path chip = home / "chip.bin";
  WriteFile(chip, std::vector<std::uint8_t>(512, 0x5A));
  App app("24C04:" + chip.string(), home, {}, {"LANG=C"}, x ? x->Display() : "");
  ASSERT_TRUE(app.Started());
  State s = app.WaitUntil([](State& st) { return st["windows"] == "1" && st["pane0"] == "成功"; });
  ASSERT_EQ(s["windows"], "1");
  std::string window;
  if (x) {
    // The window active and the editor focused by a click, as a user leaves it.
    window = FirstLine(x->X("xdotool search --sync --onlyvisible --pid " + std::to_string(app.Pid())));
    ASSERT_FALSE(window.empty()) << "the window did not show";
    ASSERT_EQ(std::system(x->X("xdotool windowactivate --sync " + window).c_str()), 0);
    ASSERT_EQ(std::system(x->X("xdotool mousemove --window " + window + " 100 150 click 1").c_str()), 0);
    ASSERT_FALSE(app.Query().empty());
  }
  if (!row.before.empty()) {
    std::vector<std::string> lines;
    for (const auto& l : row.before) lines.push_back(l == "MISSING" ? "dialog " + (home / "gone.bin").string() : l);
    ASSERT_TRUE(app.Send(lines));
    s = app.WaitUntil([](State& st) { return st["modal"] == "1"; });
    ASSERT_EQ(s["modal"], "1");
  }
  const std::size_t printedBefore = app.Stderr().size();
  // The manager's own close (its title-bar button and Alt+F4 do this):
  // asked of the manager by the window's id, so it does not hang on which
  // window has the keyboard at that moment.
  if (row.close.empty())
    ASSERT_EQ(std::system(x->X("wmctrl -i -c " + window).c_str()), 0);
  else
    ASSERT_TRUE(app.Send(row.close));
  EXPECT_EQ(app.WaitExit(), std::optional<int>(0));
  const std::string all = app.Stderr();
  const std::string atClose = all.substr(std::min(printedBefore, all.size()));
  for (const char* fault : kFaults)
    EXPECT_EQ(atClose.find(fault), std::string::npos) << "printed while closing:\n" << atClose;
  EXPECT_EQ(all.find("Sanitizer"), std::string::npos) << all;
  EXPECT_EQ(all.find("runtime error"), std::string::npos) << all;
  EXPECT_EQ(ReadFile(chip), std::vector<std::uint8_t>(512, 0x5A));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AppExit,
    ::testing::Values(ExitPath{"Menu", false, {}, {"cmd 57665"}},
                      ExitPath{"TestChannel", false, {}, {"close"}},
                      ExitPath{"WithAMessageBoxOpen", false, {"MISSING", "cmd 57601"}, {"close"}},
                      ExitPath{"WithTheAboutBoxOpen", false, {"cmd 57664"}, {"close"}},
                      ExitPath{"WindowManager", true, {}, {}},
                      ExitPath{"WindowManagerWithAMessageBoxOpen", true, {"MISSING", "cmd 57601"}, {"close"}}),
    [](const ::testing::TestParamInfo<ExitPath>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::guitest
