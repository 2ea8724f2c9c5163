// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the real tavro program under the X server of the test run and talks
// to it through its automation folder (TAVRO_AUTOMATION): command lines in,
// state files out. Every wait has a timeout.
#include <gtest/gtest.h>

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

#include "ChildProcess.h"

namespace tavro::guitest {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using State = std::map<std::string, std::string>;

inline fs::path FreshDir(const std::string& name) {
  static int n = 0;
  fs::path d = fs::path(TAVRO_TEST_TMP) / ("app-" + std::to_string(ProcessNumber()) + "-" + name + "-" + std::to_string(n++));
  fs::remove_all(d);
  fs::create_directories(d);
  ResetProfile();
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
    // The channel's folder is the user's alone, as the program requires
    // (scripts/lib/automation.sh makes it the same way).
    fs::create_directories(m_auto);
    fs::permissions(m_auto, fs::perms::owner_all);
    fs::create_directories(home / "config");
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    std::vector<std::string> argv{TAVRO_APP_PATH, "--simulate=" + sim};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", (home / "config").string()},
                                           {"XDG_RUNTIME_DIR", (home / "run").string()},
                                           {"TAVRO_AUTOMATION", m_auto.string()},
                                           {"GSETTINGS_BACKEND", "memory"},
                                           {"NO_AT_BRIDGE", "1"},
                                           {"LANGUAGE", ""},
                                           {"LC_ALL", ""},
                                           {"LC_MESSAGES", ""},
                                           {"LANG", ""}};
    for (const auto& x : language) env[x.substr(0, x.find('='))] = x.substr(x.find('=') + 1);
#if defined(_WIN32)
    // Windows takes the texts' language from its display language, not from
    // LANG: the program's own texts are pinned with LANGUAGE, which it reads
    // first, unless the test names a language itself.
    if (env["LANGUAGE"].empty() && env["LANG"] == "C") env["LANGUAGE"] = "zh_CN";
#endif
    if (!display.empty()) env["DISPLAY"] = display;
    // What the program prints goes to a file the test reads (and to the
    // test's own output when the test fails).
    m_process = std::make_unique<ChildProcess>(argv, env, "TAVRO_", StderrPath().string());
  }
  bool Started() const { return m_process->Started(); }
  const fs::path& Folder() const { return m_auto; }  // the test channel's
  int Pid() const { return m_process->Pid(); }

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
    fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write);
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
  bool Exited() { return m_process->Exited(m_status); }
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
    // Whole only with its last line (under Wine a replaced file can be seen
    // part-written for a moment): otherwise it is read again.
    if (s.count("seq") == 0 || s["end"] != s["seq"]) return {};
    return s;
  }

  fs::path StderrPath() const { return m_auto / "stderr"; }

  static inline int s_count = 0;
  fs::path m_auto;
  std::unique_ptr<ChildProcess> m_process;
  int m_status = -1;
  int m_seq = 0;
};

#define TAVRO_NEED_DISPLAY()                                              \
  do {                                                                    \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (Xvfb)"; \
  } while (0)

}  // namespace tavro::guitest
