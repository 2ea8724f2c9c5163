// SPDX-License-Identifier: GPL-3.0-or-later
// The system's part of replacing a file whole, on every system: the rename
// over the target, the write check, the process ids of temporary names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "common/ScratchFolder.h"
#include "platform/FileReplace.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct FileReplaceTest : test::ScratchFolderTest {
  FileReplaceTest() : ScratchFolderTest("replace") {}
};

TEST_F(FileReplaceTest, RenameOverReplacesTheTargetWholeOrSaysWhyNot) {
  test::PutFile(dir / "new", {1, 2});
  test::PutFile(dir / "target", Bytes(5000, 7));
  EXPECT_EQ(RenameOver(dir / "new", dir / "target"), "");
  EXPECT_EQ(test::FileBytes(dir / "target"), (Bytes{1, 2}));
  EXPECT_FALSE(fs::exists(dir / "new"));

  const std::string why = RenameOver(dir / "missing", dir / "target");
  EXPECT_NE(why, "");
  EXPECT_EQ(test::FileBytes(dir / "target"), (Bytes{1, 2}));
}

TEST_F(FileReplaceTest, ANewFileIsWrittenFlushedAndKeptAfterClosing) {
  std::FILE* f = OpenNewFile(dir / "n.bin");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite("\x01\n\x02", 1, 3, f), 3u);  // no line-end translation
  EXPECT_TRUE(FlushToDisk(f));
  ASSERT_EQ(std::fclose(f), 0);
  EXPECT_EQ(test::FileBytes(dir / "n.bin"), (Bytes{1, '\n', 2}));
}

TEST_F(FileReplaceTest, AMissingOrWritableFileMayBeWritten) {
  EXPECT_EQ(WriteAccessError(dir / "missing"), 0);
  test::PutFile(dir / "plain", {1});
  EXPECT_EQ(WriteAccessError(dir / "plain"), 0);
}

TEST(ProcessIds, ThisProcessRunsAndNoProcessHasIdZero) {
  EXPECT_TRUE(ProcessRunning(OwnProcessId()));
  EXPECT_FALSE(ProcessRunning(0));
}

}  // namespace
}  // namespace tavro::platform
