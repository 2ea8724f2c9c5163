// SPDX-License-Identifier: GPL-3.0-or-later
// Opening addresses on the free desktops: xdg-open and the registered
// browser, started with posix_spawn.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/LinkOpener.h"

// Starts programs with posix_spawnp for LinkOpener, which decides what to run and turns the
// outcome into a result code. Run polls a child until it ends or the time is up, collecting its
// output on request, while Start returns at once. Both go through Spawn, and a child that is not
// waited for here passes to a detached thread. OpenAddress ties this to the XDG data dirs and adds
// a missing scheme first.
extern char** environ;

namespace tavro::platform {

namespace {

// Waits in a thread of its own, so an ended child does not stay behind as a zombie. After this
// call nothing else may wait for pid.
void ReapLater(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

class PosixProcessRunner : public ProcessRunner {
 public:
  Outcome Run(const std::vector<std::string>& argv, int timeoutMs, bool captureOutput) override {
    Outcome outcome;
    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both ends out of other programs started meanwhile; the child's copy made
    // by dup2 onto descriptor 1 does not carry the flag.
    if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) {
      outcome.startError = errno;
      return outcome;
    }
    pid_t pid = -1;
    outcome.startError = Spawn(argv, captureOutput ? pipeFds[1] : -1, pid);
    // This process must give up its writing end, or the read below would never see end of file.
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    if (outcome.startError != 0) {
      if (pipeFds[0] >= 0) close(pipeFds[0]);
      return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int readFd = pipeFds[0];
    int status = 0;
    for (;;) {
      if (!outcome.exited) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
          outcome.exited = true;
          outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
      }
      // With capture on, the exit alone is not enough: output may still be in the pipe, so reading
      // goes on to end of file or the deadline.
      if (outcome.exited && readFd < 0) break;
      if (std::chrono::steady_clock::now() >= deadline) break;
      if (readFd >= 0) {
        pollfd p{readFd, POLLIN, 0};
        // The 10 ms limit lets the loop get back to waitpid and the deadline when the child writes
        // nothing.
        if (poll(&p, 1, 10) > 0) {
          char buf[512];
          const ssize_t n = read(readFd, buf, sizeof buf);
          if (n > 0) {
            // Past 64 KiB the data is still read but dropped, so the child does not block on a
            // full pipe. The size is tested before appending, so at most 65535 + 512 bytes are
            // kept.
            if (outcome.output.size() < 64 * 1024) outcome.output.append(buf, static_cast<std::size_t>(n));
          } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            close(readFd);
            readFd = -1;
          }
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (readFd >= 0) close(readFd);
    if (!outcome.exited) ReapLater(pid);
    return outcome;
  }

  int Start(const std::vector<std::string>& argv) override {
    pid_t pid = -1;
    const int error = Spawn(argv, -1, pid);
    if (error == 0) ReapLater(pid);
    return error;
  }

 private:
  // Standard input and error go to /dev/null, output to outFd or /dev/null;
  // nothing else of this process is inherited.
  static int Spawn(const std::vector<std::string>& argv, int outFd, pid_t& pid) {
    // StartErrorCode turns this into SE_ERR_FNF, the same as for a program that is not found.
    if (argv.empty() || argv[0].empty()) return ENOENT;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
      posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with default signal handling and its own group, so
    // a terminal's Ctrl+C for this program does not reach the browser.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    // The signal and group settings above take effect through these flags; group 0 means a new
    // group numbered by the child's own pid.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETPGROUP);
    // Looks args[0] up in PATH and returns the error number itself instead of setting errno.
    const int error = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return error;
  }
};

}  // namespace

ProcessRunner& SystemProcessRunner() {
  static PosixProcessRunner runner;
  return runner;
}

int OpenAddress(const std::string& address, int) {
  LinkOpener opener(SystemProcessRunner(), XdgDataDirs());
  return opener.Open(AddressForOpening(address));
}

}  // namespace tavro::platform
