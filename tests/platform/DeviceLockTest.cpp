// SPDX-License-Identifier: GPL-3.0-or-later
// The lock between processes on one programmer, as seen from one process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/ScratchFolder.h"
#include "platform/DeviceLock.h"

using namespace tavro::platform;
namespace fs = std::filesystem;

namespace {

// Each test in a folder of its own (ctest runs them side by side), with a
// chip file in each of two sub-folders.
class DeviceLockTest : public tavro::test::ScratchFolderTest {
 protected:
  DeviceLockTest() : ScratchFolderTest("lock") {}
  void SetUp() override {
    ScratchFolderTest::SetUp();
    root = dir;
    for (const char* d : {"a", "b"}) {
      fs::create_directories(root / d);
      std::ofstream(root / d / "chip.bin") << "x";
    }
    before = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(before);
    ScratchFolderTest::TearDown();
  }
  fs::path root, before;
};

TEST_F(DeviceLockTest, OneProcessSharesItsLockAndReleasesItWithTheLastHolder) {
  const std::string path = (root / "a" / "chip.bin").string();
  DeviceLockGrant first = AcquireDeviceLock(path);
  ASSERT_EQ(first.result, LockResult::Acquired);
  EXPECT_TRUE(first.fresh);
  DeviceLockGrant second = AcquireDeviceLock(path);
  EXPECT_EQ(second.result, LockResult::Acquired);
  EXPECT_FALSE(second.fresh);  // the same lock, not refused
  first.token.reset();
  second.token.reset();
  EXPECT_TRUE(AcquireDeviceLock(path).fresh);  // released with the last holder
}

// Two simulated chips named alike in two folders are two programmers: the
// same relative name must not share one lock.
TEST_F(DeviceLockTest, TheSameRelativeNameInTwoFoldersIsTwoLocks) {
  fs::current_path(root / "a");
  DeviceLockGrant a = AcquireDeviceLock("chip.bin");
  ASSERT_EQ(a.result, LockResult::Acquired);
  fs::current_path(root / "b");
  DeviceLockGrant b = AcquireDeviceLock("chip.bin");
  ASSERT_EQ(b.result, LockResult::Acquired);
  EXPECT_TRUE(b.fresh);
  EXPECT_NE(a.token, b.token);
}

// The simulated chip's file may not be there yet: its lock is taken all the
// same, makes no file, and is one lock in this process as well.
TEST_F(DeviceLockTest, AFileNotThereYetIsLockedWithoutMakingIt) {
  const std::string path = (root / "a" / "new.bin").string();
  DeviceLockGrant first = AcquireFileLock(path);
  ASSERT_EQ(first.result, LockResult::Acquired);
  EXPECT_TRUE(first.fresh);
  EXPECT_FALSE(fs::exists(path));
  DeviceLockGrant second = AcquireFileLock(path);
  EXPECT_EQ(second.result, LockResult::Acquired);
  EXPECT_FALSE(second.fresh);
  EXPECT_EQ(first.token, second.token);
}

}  // namespace
