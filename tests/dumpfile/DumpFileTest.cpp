// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#if !defined(_WIN32)
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#endif

#include "dumpfile/DumpFile.h"

using namespace tavro::dumpfile;

namespace tavro {
namespace {

namespace fs = std::filesystem;

// Tests saving a dump with WriteFileAtomic and reading one with LoadDump on real files. Every test
// gets an empty folder of its own, prepares files or links there, makes the call and then looks at
// the returned error text, the bytes on disk and what else lies in the folder. An empty error
// string means success. Counting the folder's entries is how a forgotten temporary file shows up.
class DumpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    // The counter separates tests within one process; the test's name separates them when each
    // runs in its own process and the counter starts at 0 again.
    dir = fs::path(TAVRO_TEST_TMP) / ("dump-" + std::to_string(n++) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // A file that cannot be opened reads as empty, so a comparison with expected bytes also fails
  // when the file is missing.
  static std::vector<std::uint8_t> Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Write(const fs::path& p, std::vector<std::uint8_t> b) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the helper returns.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  // Not recursive: a subfolder counts as one entry, whatever it holds.
  std::size_t Entries() const {
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  }
  fs::path dir;
};

TEST_F(DumpFileTest, WriteCreatesAndReplacesAndLeavesNoTemporary) {
  const fs::path p = dir / "chip.bin";
  EXPECT_EQ(dumpfile::WriteFileAtomic(p, {1, 2, 3}), "");
  EXPECT_EQ(Read(p), (std::vector<std::uint8_t>{1, 2, 3}));
  Write(p, std::vector<std::uint8_t>(5000, 7));  // a longer old file is not kept in part
  EXPECT_EQ(dumpfile::WriteFileAtomic(p, {9}), "");
  EXPECT_EQ(Read(p), (std::vector<std::uint8_t>{9}));
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(DumpFileTest, WriteIntoAMissingFolderOrOverAFolderFailsClearly) {
  const std::string e1 = dumpfile::WriteFileAtomic(dir / "nope" / "x.bin", {1});
  EXPECT_NE(e1.find("x.bin"), std::string::npos) << e1;
  fs::create_directory(dir / "sub");
  const std::string e2 = dumpfile::WriteFileAtomic(dir / "sub", {1});
  EXPECT_NE(e2.find("folder"), std::string::npos) << e2;
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
  // The one entry is "sub": the missing folder was not created, and neither failure left a file.
  EXPECT_EQ(Entries(), 1u);
}

#ifndef _WIN32  // links need extra rights on Windows
TEST_F(DumpFileTest, WriteThroughALinkReplacesTheFileItNamesEvenWhenItIsMissing) {
  fs::create_directory(dir / "real");
  const struct {
    const char* name;
    fs::path target;  // as stored in the link
    bool targetExists;
  } cases[] = {
      {"to-existing", "real/a.bin", true},
      {"dangling", "real/b.bin", false},
      {"absolute-dangling", dir / "real" / "c.bin", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path link = dir / c.name;
    // A relative link target is resolved from the folder that holds the link, here dir, not from
    // the working directory.
    const fs::path file = c.target.is_absolute() ? c.target : dir / c.target;
    if (c.targetExists) Write(file, {0});
    fs::create_symlink(c.target, link);
    EXPECT_EQ(dumpfile::WriteFileAtomic(link, {4, 5}), "");
    // Renaming over the link's own path would turn it into a plain file and leave the file it
    // names unchanged.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(file), (std::vector<std::uint8_t>{4, 5}));
  }
  // A chain of two links, and a loop that must end with an error.
  fs::create_symlink("to-existing", dir / "chain");
  EXPECT_EQ(dumpfile::WriteFileAtomic(dir / "chain", {6}), "");
  EXPECT_EQ(Read(dir / "real" / "a.bin"), (std::vector<std::uint8_t>{6}));
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  EXPECT_NE(dumpfile::WriteFileAtomic(dir / "loop1", {7}), "");
  EXPECT_TRUE(fs::is_symlink(dir / "loop1"));
}
#endif

#if !defined(_WIN32)
// A file-size limit of 0 makes the write itself fail with EFBIG when the
// buffered bytes reach the disk: the message must name that cause, not a
// leftover errno from looking at the (not yet existing) target.
TEST_F(DumpFileTest, AFailedFlushNamesItsOwnCause) {
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit none = old;
  // Only the soft limit is lowered. The hard limit stays, so that an ordinary user may raise the
  // soft one again afterwards.
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  // The default action of SIGXFSZ ends the process; when it is ignored, the write returns EFBIG
  // instead.
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  const std::string e = dumpfile::WriteFileAtomic(dir / "new.bin", std::vector<std::uint8_t>(256, 1));
  // Handler and limit apply to the whole process, so both are put back before the checks, whose
  // failure output may itself go to a file.
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_NE(e.find(std::strerror(EFBIG)), std::string::npos) << e;
  EXPECT_FALSE(fs::exists(dir / "new.bin"));
  EXPECT_EQ(Entries(), 0u);
}
#endif

#if !defined(_WIN32)
// Only a missing file is called missing; any other reason the file cannot
// be looked at is named as it is.
TEST_F(DumpFileTest, LoadNamesWhyALinkLoopCannotBeOpened) {
  // The link names itself, so resolving it can only end in ELOOP.
  fs::create_symlink("loop", dir / "loop");
  const LoadedDump d = LoadDump(dir / "loop", 4);
  EXPECT_NE(d.error.find(std::strerror(ELOOP)), std::string::npos) << d.error;
  EXPECT_EQ(d.error.find("no such file"), std::string::npos) << d.error;
  EXPECT_TRUE(d.bytes.empty());
}
#endif

// The second argument is the chip's size, and a successful load returns exactly that many bytes.
// Two bytes for a size of 4 are filled up with 0xFF; six are cut to 4 with `longer` set, while
// fileSize still tells the full 6.
TEST_F(DumpFileTest, LoadPadsShortFilesFlagsLongOnesAndRefusesOthers) {
  Write(dir / "short", {1, 2});
  auto s = dumpfile::LoadDump(dir / "short", 4);
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.bytes, (std::vector<std::uint8_t>{1, 2, 0xFF, 0xFF}));
  EXPECT_FALSE(s.longer);

  Write(dir / "exact", {1, 2, 3, 4});
  auto e = dumpfile::LoadDump(dir / "exact", 4);
  EXPECT_EQ(e.bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_FALSE(e.longer);

  Write(dir / "long", {1, 2, 3, 4, 5, 6});
  auto l = dumpfile::LoadDump(dir / "long", 4);
  EXPECT_EQ(l.bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_TRUE(l.longer);
  EXPECT_EQ(l.fileSize, 6u);

  Write(dir / "empty", {});
  EXPECT_EQ(dumpfile::LoadDump(dir / "empty", 3).bytes, (std::vector<std::uint8_t>(3, 0xFF)));

  EXPECT_NE(dumpfile::LoadDump(dir / "missing", 4).error, "");
  EXPECT_NE(dumpfile::LoadDump(dir, 4).error, "");
  // A refused load returns no bytes at all, not a padded image that could pass for a blank chip.
  EXPECT_TRUE(dumpfile::LoadDump(dir, 4).bytes.empty());
}

}  // namespace
}  // namespace tavro
