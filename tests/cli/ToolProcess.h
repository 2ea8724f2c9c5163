// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// tavro-cli started as a process by the POSIX tests: its output read line by
// line from a pipe, so a test waits for the tool's own words, not for time.
#if !defined(_WIN32)
#include <fcntl.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tavro::test {

struct ToolChild {
  pid_t pid = -1;
  std::FILE* err = nullptr;  // stderr (and stdout, when merged)
  std::string seen;

  // Reads until count lines holding text have come in this call; false at
  // the end of the output.
  bool WaitFor(const std::string& text, int count = 1) {
    char line[1024];
    int n = 0;
    while (std::fgets(line, sizeof line, err) != nullptr) {
      seen += line;
      if (std::string(line).find(text) != std::string::npos && ++n == count) return true;
    }
    return false;
  }
  // Reads until text has come count times over the whole output so far.
  bool WaitForTotal(const std::string& text, int count = 1) {
    auto have = [&] {
      int n = 0;
      for (std::size_t at = seen.find(text); at != std::string::npos; at = seen.find(text, at + 1)) ++n;
      return n;
    };
    char line[1024];
    while (have() < count) {
      if (std::fgets(line, sizeof line, err) == nullptr) return false;
      seen += line;
    }
    return true;
  }
  // Waits for the end; the exit status, 128 + signal when killed.
  int Finish() {
    char buf[4096];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, err)) > 0) seen.append(buf, got);
    std::fclose(err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

// Starts the tool in dir, stdin from /dev/null, signals at their default (a
// shell's background job would ignore SIGINT). stdout goes to the pipe as
// well when mergeStdout, else to dir/stdout.txt.
inline ToolChild StartTool(const std::filesystem::path& dir, const std::vector<std::string>& args,
                           bool mergeStdout) {
  int fds[2];
  ToolChild c;
  if (::pipe(fds) != 0) return c;
  c.pid = ::fork();
  if (c.pid == 0) {
    ::dup2(fds[1], 2);
    const int out = mergeStdout ? fds[1] : ::open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::close(fds[0]);
    ::close(fds[1]);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::unsetenv("TAVRO_SIMULATE");
    std::vector<char*> argv{const_cast<char*>(TAVRO_CLI_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(TAVRO_CLI_PATH, argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  c.err = ::fdopen(fds[0], "r");
  return c;
}

}  // namespace tavro::test
#endif
