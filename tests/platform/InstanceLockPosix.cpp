// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance lock: held while its owner lives, gone with it, and
// never refused because of what an old lock file says.
#include <gtest/gtest.h>

// The POSIX lock (an flock on a file); Windows has its named mutex.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/InstanceLock.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;
using Result = InstanceLock::Result;

struct InstanceLockTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::path(TAVRO_TEST_TMP) / ("lock-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  InstanceLock first, second;
  ASSERT_EQ(first.Acquire(dir.string(), "guard"), Result::Acquired);
  EXPECT_TRUE(first.Held());
  EXPECT_EQ(second.Acquire(dir.string(), "guard"), Result::HeldElsewhere);
  EXPECT_FALSE(second.Held());
  first.Release();
  EXPECT_EQ(second.Acquire(dir.string(), "guard"), Result::Acquired);
}

// A lock file left behind with a pid that now belongs to a running program
// (here: this test itself, and pid 1) refuses nothing: only the lock counts.
TEST_F(InstanceLockTest, AStaleFileWithALivePidDoesNotRefuse) {
  for (const std::string& pid : {std::to_string(::getpid()), std::string("1")}) {
    std::ofstream(dir / "guard", std::ios::trunc) << pid << "\n";
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(dir.string(), "guard"), Result::Acquired) << pid;
  }
}

// A process killed while holding the lock leaves it free; one still
// running keeps it.
TEST_F(InstanceLockTest, TheLockEndsWithItsProcess) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceLock lock;
    const char ok = lock.Acquire(dir.string(), "guard") == Result::Acquired ? 'y' : 'n';
    [[maybe_unused]] auto n = ::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 'y');
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire(dir.string(), "guard"), Result::HeldElsewhere);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(lock.Acquire(dir.string(), "guard"), Result::Acquired);
}

TEST_F(InstanceLockTest, AFolderThatCannotHoldTheFileIsUnavailable) {
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire((dir / "missing").string(), "guard"), Result::Unavailable);
  EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace tavro::platform
