// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows part of replacing a file: a read-only file is refused as the
// shell refuses it, and nothing is written by a POSIX descriptor's name.
#include <gtest/gtest.h>

#include <cerrno>

#include "common/ScratchFolder.h"
#include "platform/FileReplace.h"
#include "platform/FileStreams.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;

struct FileReplaceWin : test::ScratchFolderTest {
  FileReplaceWin() : ScratchFolderTest("replace-win") {}
};

TEST_F(FileReplaceWin, AReadOnlyFileMayNotBeWritten) {
  test::PutFile(dir / "ro.bin", {1});
  fs::permissions(dir / "ro.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(WriteAccessError(dir / "ro.bin"), EACCES);
  fs::permissions(dir / "ro.bin", fs::perms::owner_all);
  EXPECT_EQ(WriteAccessError(dir / "ro.bin"), 0);
}

TEST(DescriptorNamesWin, NoNameStandsForADescriptor) {
  for (const char* name : {"/dev/stdout", "/dev/fd/1", "CON"}) EXPECT_EQ(DescriptorOfName(name), -1) << name;
}

}  // namespace
}  // namespace tavro::platform
