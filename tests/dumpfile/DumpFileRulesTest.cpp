// SPDX-License-Identifier: GPL-3.0-or-later
// The rules a dump file is written by, shared by the desktop's save and
// tavro-cli read: a shell redirection's rights, long names, no temporary
// file left by a signal or a process that ended, streams written as such.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "dumpfile/DumpFile.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class DumpRules : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    dir = fs::path(TAVRO_TEST_TMP) / ("rules-" + std::to_string(n++) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    dumpfile::testing::SetBeforeRenameHook(nullptr);
    fs::remove_all(dir);
  }
  static Bytes Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir;
};

#if !defined(_WIN32)  // paths there stop at 260 characters anyway
// A name of 250 bytes (about 80 Chinese characters) is a valid name; the
// temporary one beside it must fit the limit too.
TEST_F(DumpRules, NamesUpToTheLimitCanBeWritten) {
  std::string han;
  while (han.size() + 3 <= 246) han += "芯";  // 3 bytes each
  for (const std::string& name : {std::string(255, 'a'), han + ".bin", std::string(240, 'b')}) {
    SCOPED_TRACE(name.size());
    const fs::path p = dir / name;
    EXPECT_EQ(dumpfile::WriteFileAtomic(p, {1, 2}), "");
    EXPECT_EQ(Read(p), (Bytes{1, 2}));
    EXPECT_EQ(dumpfile::WriteFileAtomic(p, {3}), "");  // replacing it as well
    EXPECT_EQ(Read(p), (Bytes{3}));
    fs::remove(p);
    EXPECT_TRUE(Names().empty());
  }
}

// A temporary file of ours whose process has ended is removed by the next
// write to its target; a live writer's, another target's and a file that
// only looks similar stay.
TEST_F(DumpRules, StaleTemporariesOfTheTargetAreRemoved) {
  const std::string parent = std::to_string(::getppid());
  const std::vector<std::pair<std::string, bool>> files = {
      {"x.bin.tmp-999999999-0", false},            // no such process
      {"x.bin.tmp-" + parent + "-3", true},        // a live process's
      {"y.bin.tmp-999999999-0", true},             // another target's
      {"x.bin.tmp-notes", true},                   // not our pattern
      {"x.bin.tmp-999999999-0-keep", true},
  };
  for (const auto& f : files) Write(dir / f.first, {9});
  ASSERT_EQ(dumpfile::WriteFileAtomic(dir / "x.bin", {1}), "");
  for (const auto& f : files) EXPECT_EQ(fs::exists(dir / f.first), f.second) << f.first;
  EXPECT_EQ(Read(dir / "x.bin"), (Bytes{1}));
}

// The long-name form of a stale temporary file is recognised too.
TEST_F(DumpRules, StaleTemporaryOfALongNameIsRemoved) {
  const std::string name(250, 'n');
  const std::string suffix = ".tmp-999999999-0";
  Write(dir / (name.substr(0, 255 - suffix.size()) + suffix), {9});
  ASSERT_EQ(dumpfile::WriteFileAtomic(dir / name, {1}), "");
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

// SIGINT, SIGTERM or SIGHUP during the final write and sync: no temporary
// file, the target as it was, and the signal handed on once it is clean.
TEST_F(DumpRules, ASignalBeforeTheRenameLeavesNoTemporaryAndIsRaisedAgain) {
  static std::atomic<int> seen{0};
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    seen = 0;
    struct sigaction sa {}, old {};
    sa.sa_handler = [](int s) { seen = s; };
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(::sigaction(sig, &sa, &old), 0);
    Write(dir / "keep.bin", {7, 7});
    dumpfile::testing::SetBeforeRenameHook([sig] {
      ::raise(sig);
      EXPECT_EQ(seen.load(), 0) << "the signal reached the program before the clean-up";
    });
    const std::string err = dumpfile::WriteFileAtomic(dir / "keep.bin", {1, 2, 3});
    dumpfile::testing::SetBeforeRenameHook(nullptr);
    ::sigaction(sig, &old, nullptr);
    EXPECT_NE(err.find("keep.bin"), std::string::npos) << err;
    EXPECT_EQ(seen.load(), sig);
    EXPECT_EQ(Read(dir / "keep.bin"), (Bytes{7, 7}));
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.bin"});
  }
}

// The same with the default action: the process ends, and leaves no file.
TEST_F(DumpRules, ADefaultSignalStillLeavesNoTemporary) {
  Write(dir / "keep.bin", {7});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGTERM, SIG_DFL);
    dumpfile::testing::SetBeforeRenameHook([] { ::raise(SIGTERM); });
    dumpfile::WriteFileAtomic(dir / "keep.bin", {1, 2, 3});
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(Read(dir / "keep.bin"), (Bytes{7}));
  EXPECT_EQ(Names(), std::vector<std::string>{"keep.bin"});
}

// A replaced file keeps its owner, group and mode (root may set them all).
TEST_F(DumpRules, AReplacedFileKeepsOwnerGroupAndMode) {
  const fs::path p = dir / "owned.bin";
  Write(p, {1});
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(p.c_str(), 1234, 2345), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(p.c_str(), &before), 0);
  ASSERT_EQ(dumpfile::WriteFileAtomic(p, {2, 3}), "");
  struct stat after {};
  ASSERT_EQ(::stat(p.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(Read(p), (Bytes{2, 3}));
}

// What a redirection refuses is refused with the reason: a 0444 file, for a
// user other than root (a child process as nobody when the tests run as root).
TEST_F(DumpRules, AFileTheUserMayNotWriteIsRefused) {
  const fs::path p = dir / "backup.bin";
  Write(p, {5, 5});
  ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);  // the folder itself is writable
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    const std::string err = dumpfile::WriteFileAtomic(p, {1});
    ::_exit(err.find("backup.bin") != std::string::npos && err.find(std::strerror(EACCES)) != std::string::npos
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(p), (Bytes{5, 5}));
  EXPECT_EQ(Names(), std::vector<std::string>{"backup.bin"});
}

// A FIFO, and a /dev/fd name, take the bytes as a stream: nothing renamed
// over them, nothing beside them.
TEST_F(DumpRules, StreamsAreWrittenNotReplaced) {
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Bytes got;
  std::thread reader([&] { got = Read(fifo); });
  EXPECT_EQ(dumpfile::WriteFileAtomic(fifo, {1, 2, 3}), "");
  reader.join();
  EXPECT_EQ(got, (Bytes{1, 2, 3}));
  EXPECT_TRUE(fs::is_fifo(fifo));

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(dumpfile::WriteFileAtomic("/dev/fd/" + std::to_string(fds[1]), {4, 5}), "");
  ::close(fds[1]);
  std::uint8_t buf[8];
  EXPECT_EQ(::read(fds[0], buf, sizeof buf), 2);
  ::close(fds[0]);
  EXPECT_EQ(Names(), std::vector<std::string>{"pipe"});

  const std::string full = dumpfile::WriteFileAtomic("/dev/full", {1});
  EXPECT_NE(full.find(std::strerror(ENOSPC)), std::string::npos) << full;
}

// A pseudo-file that reports size 0 is read by reading; a stream that never
// ends is cut, not read to its end.
TEST_F(DumpRules, PseudoFilesAndEndlessStreamsAreRead) {
  const dumpfile::LoadedDump cpu = dumpfile::LoadDump("/proc/self/status", 16);
  EXPECT_EQ(cpu.error, "");
  EXPECT_TRUE(cpu.longer);
  EXPECT_GT(cpu.fileSize, 16u);
  const dumpfile::LoadedDump zero = dumpfile::LoadDump("/dev/zero", 64);
  EXPECT_EQ(zero.error, "");
  EXPECT_EQ(zero.bytes, Bytes(64, 0));
  EXPECT_TRUE(zero.longer);
  EXPECT_FALSE(zero.sizeKnown);
}
#endif

}  // namespace
}  // namespace tavro
