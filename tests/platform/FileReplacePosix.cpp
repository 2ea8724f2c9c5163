// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX part of replacing a file: a new file is never one that is there,
// it takes the old one's mode, an ended process is seen to have ended; the
// names that stand for descriptors; the signal guard of a temporary file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "common/ScratchFolder.h"
#include "platform/FileReplace.h"
#include "platform/FileStreams.h"
#include "platform/TemporaryFileGuard.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct FileReplacePosix : test::ScratchFolderTest {
  FileReplacePosix() : ScratchFolderTest("replace-posix") {}
};

// Neither a file nor a link planted at the temporary name is written through.
TEST_F(FileReplacePosix, ANewFileIsNeverOneThatIsThere) {
  test::PutFile(dir / "victim", {9});
  test::PutFile(dir / "taken", {8});
  fs::create_symlink("victim", dir / "link");
  for (const char* name : {"taken", "link"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_EQ(OpenNewFile(dir / name), nullptr);
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(test::FileBytes(dir / "victim"), (Bytes{9}));
  EXPECT_EQ(test::FileBytes(dir / "taken"), (Bytes{8}));
}

TEST_F(FileReplacePosix, ANewFileTakesTheModeOfTheOneItReplaces) {
  test::PutFile(dir / "old", {1});
  ASSERT_EQ(::chmod((dir / "old").c_str(), 0640), 0);
  std::FILE* f = OpenNewFile(dir / "new");
  ASSERT_NE(f, nullptr);
  CopyOwnerAndMode(f, dir / "new", dir / "old");
  std::fclose(f);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ProcessIdsPosix, AProcessThatHasEndedIsNotRunning) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(ProcessRunning(static_cast<unsigned long>(child)));
  EXPECT_FALSE(ProcessRunning(0x80000000ul));  // beyond any pid_t
}

TEST(DescriptorNames, OnlyTheDescriptorsOwnNamesStandForOne) {
  const struct {
    const char* name;
    int fd;
  } cases[] = {
      {"/dev/stdout", 1},        {"/dev/stderr", 2},       {"/dev/fd/7", 7},      {"/proc/self/fd/12", 12},
      {"/dev/fd/", -1},          {"/dev/fd/1x", -1},       {"/dev/fd/12345678", -1}, {"dev/fd/3", -1},
      {"/dev/fd/3/x", -1},       {"/dev/stdin", -1},       {"out.bin", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(DescriptorOfName(c.name), c.fd) << c.name;
}

TEST_F(FileReplacePosix, AStreamFileIsWrittenAndItsErrorNamed) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(WriteAllTo(fds[1], {4, 5, 6}), 0);
  ::close(fds[1]);
  std::uint8_t buf[8];
  EXPECT_EQ(::read(fds[0], buf, sizeof buf), 3);
  ::close(fds[0]);
  EXPECT_TRUE(IsStreamFile(fs::status("/dev/null")));
  EXPECT_FALSE(IsStreamFile(fs::status(dir)));
  EXPECT_EQ(WriteToStreamFile("/dev/full", {1}), ENOSPC);
  EXPECT_EQ(WriteToStreamFile(dir / "missing", {1}), ENOENT);
}

// One guard holds at a time: a signal is noted by the first, handed on when
// it lets go, and a second guard meanwhile holds nothing.
TEST_F(FileReplacePosix, OneGuardHoldsAndHandsTheSignalOn) {
  static std::atomic<int> seen{0};
  seen = 0;
  struct sigaction sa {}, old {};
  sa.sa_handler = [](int s) { seen = s; };
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(::sigaction(SIGHUP, &sa, &old), 0);
  {
    TemporaryFileGuard first(dir / "a.tmp");
    TemporaryFileGuard second(dir / "b.tmp");
    ::raise(SIGHUP);
    EXPECT_TRUE(first.Caught());
    EXPECT_FALSE(second.Caught());
    second.Release();
    EXPECT_EQ(seen.load(), 0);
    first.Release();
    EXPECT_EQ(seen.load(), SIGHUP);
  }
  ::sigaction(SIGHUP, &old, nullptr);
}

// A second signal does not wait for the writer: the file goes and the
// process ends at once, with status 128 + signal.
TEST_F(FileReplacePosix, ASecondSignalRemovesTheFileAndEnds) {
  const fs::path temp = dir / "x.tmp-1-0";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    test::PutFile(temp, {1});
    TemporaryFileGuard guard(temp);
    ::raise(SIGTERM);
    ::raise(SIGINT);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  EXPECT_FALSE(fs::exists(temp));
}

}  // namespace
}  // namespace tavro::platform
