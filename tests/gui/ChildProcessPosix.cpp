// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ChildProcess.h"

// Runs a program under posix_spawn with a rebuilt environment and answers questions about the
// profile and files on disk. The constructor records the pid, Exited polls it without blocking and
// keeps the result, and the destructor kills and reaps a child not yet seen to end. The profile
// functions read the config folder under the given home afresh on each call.
extern char** environ;

namespace tavro::guitest {

struct ChildProcess::Impl {
  pid_t pid = -1;
  bool exited = false;
  int status = -1;
};

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                           const std::string& dropPrefix, const std::string& stderrPath)
    : m(std::make_unique<Impl>()) {
  std::vector<std::string> vars;
  // Inherited entries named in env are left out, so a new value gets no duplicate and an empty one
  // removes the name. The prefix filters inherited entries only; env may still set such names.
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    const auto eq = v.find('=');
    if (eq != std::string::npos && env.count(v.substr(0, eq))) continue;
    if (!dropPrefix.empty() && v.rfind(dropPrefix, 0) == 0) continue;
    vars.push_back(v);
  }
  for (const auto& [name, value] : env)
    if (!value.empty()) vars.push_back(name + "=" + value);
  std::vector<std::string> args = argv;
  // These pointers reach into args and vars, which must stay unchanged until the spawn returns.
  std::vector<char*> a, e;
  for (auto& s : args) a.push_back(s.data());
  a.push_back(nullptr);
  for (auto& s : vars) e.push_back(s.data());
  e.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (!stderrPath.empty())
    posix_spawn_file_actions_addopen(&files, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (::posix_spawn(&m->pid, a[0], &files, nullptr, a.data(), e.data()) != 0) m->pid = -1;
  posix_spawn_file_actions_destroy(&files);
}

ChildProcess::~ChildProcess() {
  // Once reaped, the pid may belong to another process, so it must not be signalled.
  if (m->pid > 0 && !m->exited) {
    ::kill(m->pid, SIGKILL);
    int st = 0;
    ::waitpid(m->pid, &st, 0);
  }
}

int ChildProcess::Pid() const { return static_cast<int>(m->pid); }
bool ChildProcess::Started() const { return m->pid > 0; }

bool ChildProcess::Exited(int& status) {
  if (!m->exited && m->pid > 0) {
    int st = 0;
    // WNOHANG yields 0 while the child runs. A successful wait reaps it, so the status is kept for
    // later calls.
    if (::waitpid(m->pid, &st, WNOHANG) == m->pid) {
      m->exited = true;
      // Death by signal maps as in a shell: SIGKILL (9) gives 137.
      m->status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
  }
  status = m->status;
  return m->exited;
}

int ProcessNumber() { return static_cast<int>(::getpid()); }

void ResetProfile() {}  // the profile lives in the test's fresh home

}  // namespace tavro::guitest

namespace tavro::guitest {

std::string ProfileSetting(const std::string& home, const std::string& key) {
  std::ifstream f(std::filesystem::path(home) / "config" / "tavro" / "tavro.ini");
  bool inSettings = false;
  for (std::string line; std::getline(f, line);) {
    if (!line.empty() && line[0] == '[') inSettings = line == "[Settings]";
    else if (inSettings && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

std::string ShownPath(const std::string& path) { return path; }

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

bool ProfileIsPrivate(const std::string& home) {
  namespace fs = std::filesystem;
  // A missing folder has unknown permissions, with all bits set, and so counts as not private.
  return (fs::status(fs::path(home) / "config" / "tavro").permissions() &
          (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
}

}  // namespace tavro::guitest
