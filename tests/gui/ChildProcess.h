// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program the GUI tests start and watch: POSIX processes
// (ChildProcessPosix.cpp) or Windows ones (ChildProcessWin.cpp, under Wine).
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavro::guitest {

class ChildProcess {
 public:
  // Starts argv[0] with the test's own environment less the names that
  // begin with dropPrefix, changed by env: a name with a value sets it, a
  // name with an empty value removes it. Its stderr goes to the file
  // stderrPath when one is named.
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& dropPrefix, const std::string& stderrPath = "");
  ~ChildProcess();  // kills it when still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const;
  int Pid() const;  // the system's process id
  // True once it has ended; status is its exit code then.
  bool Exited(int& status);

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

// A number that tells this test process from others running at once.
int ProcessNumber();

// Empties the program's per-user profile where it is not kept in the test's
// home folder (the registry on Windows).
void ResetProfile();
// A value of the profile's Settings group as the program wrote it, or ""
// when missing; and whether only the user can reach the profile.
std::string ProfileSetting(const std::string& home, const std::string& key);
bool ProfileIsPrivate(const std::string& home);
// A file's permission bits (POSIX; the link itself, not what it names).
unsigned ModeOf(const std::string& path);
// A path as the program shows it in titles and the recent-file list: as
// given here, its full form (drive and backslashes) on Windows.
std::string ShownPath(const std::string& path);

}  // namespace tavro::guitest
