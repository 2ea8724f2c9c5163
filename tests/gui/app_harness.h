// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the real tavro program under the X server of the test run and talks
// to it through its automation folder (TAVRO_AUTOMATION): command lines in,
// state files out. Every wait has a timeout.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavro::guitest {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using State = std::map<std::string, std::string>;

inline fs::path FreshDir(const std::string& name) {
  static int n = 0;
  fs::path d = fs::path(TAVRO_TEST_TMP) / ("app-" + std::to_string(::getpid()) + "-" + name + "-" + std::to_string(n++));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

inline std::vector<std::uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
inline void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline std::string Hex(const std::vector<std::uint8_t>& b) {
  static const char* h = "0123456789abcdef";
  std::string s;
  for (auto c : b) {
    s += h[c >> 4];
    s += h[c & 15];
  }
  return s;
}

class App {
 public:
  // home: the folder holding the profile and the runtime folder (shared by
  // two copies that must see each other).
  // The language settings of the test run are replaced: LANG=C unless
  // language names other settings ("LANGUAGE=en"). Other NAME=VALUE entries
  // there (GDK_SCALE=2) replace the inherited ones too. display: the X
  // display to use ("" keeps the test run's).
  App(const std::string& sim, const fs::path& home, std::vector<std::string> args = {},
      std::vector<std::string> language = {"LANG=C"}, const std::string& display = "")
      : m_auto(home / ("auto" + std::to_string(s_count++))) {
    fs::create_directories(m_auto);
    fs::create_directories(home / "config");
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    std::vector<std::string> argv{TAVRO_APP_PATH, "--simulate=" + sim};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("XDG_CONFIG_HOME=", 0) == 0 || v.rfind("XDG_RUNTIME_DIR=", 0) == 0 ||
          v.rfind("TAVRO_", 0) == 0 || v.rfind("LANGUAGE=", 0) == 0 || v.rfind("LC_ALL=", 0) == 0 ||
          v.rfind("LC_MESSAGES=", 0) == 0 || v.rfind("LANG=", 0) == 0 ||
          (!display.empty() && v.rfind("DISPLAY=", 0) == 0))
        continue;
      bool replaced = false;
      for (const auto& x : language)
        if (v.rfind(x.substr(0, x.find('=') + 1), 0) == 0) replaced = true;
      if (replaced) continue;
      env.push_back(v);
    }
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
    env.push_back("TAVRO_AUTOMATION=" + m_auto.string());
    env.push_back("GSETTINGS_BACKEND=memory");
    env.push_back("NO_AT_BRIDGE=1");
    env.insert(env.end(), language.begin(), language.end());
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    // What the program prints goes to a file the test reads (and to the
    // test's own output when the test fails).
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, StderrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (::posix_spawn(&m_pid, a[0], &files, nullptr, a.data(), e.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~App() {
    if (m_pid > 0 && !m_exited) {
      ::kill(m_pid, SIGKILL);
      int st = 0;
      ::waitpid(m_pid, &st, 0);
    }
  }
  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }

  // Everything the program printed on stderr so far.
  std::string Stderr() const {
    std::ifstream f(StderrPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  // Hands lines to the program and waits until it has taken them.
  bool Send(const std::vector<std::string>& lines) {
    const fs::path in = m_auto / "in", tmp = m_auto / "in.tmp";
    if (!WaitGone(in, 20s)) return false;
    {
      std::ofstream f(tmp, std::ios::trunc);
      for (const auto& l : lines) f << l << "\n";
    }
    fs::rename(tmp, in);
    return WaitGone(in, 20s);
  }

  // The program's state now; empty when it did not answer in time.
  State Query() {
    const int want = ++m_seq;
    if (!Send({"state"})) return {};
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      State s = ReadState();
      if (!s.empty() && std::atoi(s["seq"].c_str()) >= want) {
        m_seq = std::atoi(s["seq"].c_str());
        return s;
      }
      if (Exited()) return {};
      std::this_thread::sleep_for(10ms);
    }
    return {};
  }

  // Queries until pred holds (or the time is up); the last state read.
  template <class Pred>
  State WaitUntil(Pred pred, std::chrono::seconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    State s;
    do {
      s = Query();
      if (!s.empty() && pred(s)) return s;
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end && !Exited());
    return s;
  }
  State WaitIdle() {
    return WaitUntil([](State& s) { return s["busy"] == "0" && s["modal"] == "0"; });
  }
  State WaitForBox(std::size_t count) {
    return WaitUntil([count](State& s) { return std::stoul(s["boxes"]) >= count && s["modal"] == "1"; });
  }

  // Waits for the process to end; its exit status, or nullopt on timeout.
  std::optional<int> WaitExit(std::chrono::seconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Exited()) return m_status;
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

 private:
  bool Exited() {
    if (m_exited) return true;
    int st = 0;
    if (::waitpid(m_pid, &st, WNOHANG) == m_pid) {
      m_exited = true;
      m_status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    return m_exited;
  }
  bool WaitGone(const fs::path& p, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (fs::exists(p)) {
      if (std::chrono::steady_clock::now() > end || Exited()) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
  State ReadState() {
    State s;
    std::ifstream f(m_auto / "state");
    for (std::string line; std::getline(f, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) s[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return s;
  }

  fs::path StderrPath() const { return m_auto / "stderr"; }

  static inline int s_count = 0;
  fs::path m_auto;
  pid_t m_pid = -1;
  bool m_exited = false;
  int m_status = -1;
  int m_seq = 0;
};

#define TAVRO_NEED_DISPLAY()                                              \
  do {                                                                    \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (Xvfb)"; \
  } while (0)

}  // namespace tavro::guitest
