// SPDX-License-Identifier: GPL-3.0-or-later
// The private folder: used only when it is the user's and no one else may
// write in it; its files are made for the user alone, never through a link,
// and in the folder that was checked even after another is put in its place.
#include <gtest/gtest.h>

#ifndef _WIN32  // the POSIX checks; Windows leaves the folder's access list alone
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/ScratchFolder.h"
#include "platform/PrivateFolder.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;
using test::FileText;

unsigned ModeOf(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

class PrivateFolderTest : public test::ScratchFolderTest {
 protected:
  PrivateFolderTest() : ScratchFolderTest("private") {}
};

TEST_F(PrivateFolderTest, OnlyAFolderOfTheUsersOwnThatNoOneElseMayWriteIsUsed) {
  struct Case {
    const char* name;
    int mode;  // -1: not made beforehand; -2: a plain file
    bool usable;
  } cases[] = {
      {"missing", -1, true},         {"owner-only", 0700, true},   {"others-read", 0755, true},
      {"group-writable", 0770, false}, {"group-write-only", 0720, false}, {"world-writable", 0777, false},
      {"world-write-only", 0703, false}, {"sticky-world", 01777, false}, {"a-file", -2, false},
  };
  for (const Case& c : cases) {
    const fs::path p = P(c.name);
    if (c.mode == -2) {
      test::PutFile(p, {1});
    } else if (c.mode >= 0) {
      fs::create_directory(p);
      ASSERT_EQ(::chmod(p.c_str(), static_cast<mode_t>(c.mode)), 0);
    }
    std::string error;
    const auto folder = PrivateFolder::Open(p.string(), error);
    EXPECT_EQ(folder != nullptr, c.usable) << c.name << ": " << error;
    EXPECT_EQ(error.empty(), c.usable) << c.name;
    if (c.mode == -1) {
      EXPECT_EQ(ModeOf(p) & 077, 0u) << "made for the user alone";
    }
  }
  std::string error;
  EXPECT_EQ(PrivateFolder::Open("", error), nullptr);
  EXPECT_EQ(PrivateFolder::Open(P("no/such/parent").string(), error), nullptr);
  EXPECT_NE(error.find("cannot make it"), std::string::npos) << error;
  PrivateFolder::Open(P("loose").string(), error);
  ::chmod(P("loose").c_str(), 0775);
  EXPECT_EQ(PrivateFolder::Open(P("loose").string(), error), nullptr);
  EXPECT_NE(error.find("0775"), std::string::npos) << "the message names the mode: " << error;
}

TEST_F(PrivateFolderTest, AFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  const fs::path p = P("theirs");
  fs::create_directory(p);
  ::chmod(p.c_str(), 0700);
  ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
  std::string error;
  EXPECT_EQ(PrivateFolder::Open(p.string(), error), nullptr);
  EXPECT_NE(error.find("another user"), std::string::npos) << error;
  // Nor through a link of the user's own pointing there.
  fs::create_directory_symlink(p, P("link"));
  EXPECT_EQ(PrivateFolder::Open(P("link").string(), error), nullptr);
}

TEST_F(PrivateFolderTest, FilesAreMadeForTheUserAloneAndNeverThroughALink) {
  std::string error;
  const auto folder = PrivateFolder::Open(P("auto").string(), error);
  ASSERT_TRUE(folder) << error;
  const mode_t old = ::umask(0);  // the file's mode does not depend on the umask
  EXPECT_TRUE(folder->WriteWhole("state", "seq=1\n", error)) << error;
  ::umask(old);
  EXPECT_EQ(FileText(P("auto/state")), "seq=1\n");
  EXPECT_EQ(ModeOf(P("auto/state")), 0600u);

  // A link left at the temporary name is removed, not written through.
  test::PutFile(P("victim"), {'v'});
  fs::create_symlink(P("victim"), P("auto/state.tmp"));
  EXPECT_TRUE(folder->WriteWhole("state", "seq=2\n", error)) << error;
  EXPECT_EQ(FileText(P("victim")), "v");
  EXPECT_EQ(FileText(P("auto/state")), "seq=2\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("auto/state.tmp"))));

  // Reading: a link is not followed, a FIFO does not block, a limit holds.
  fs::create_symlink(P("victim"), P("auto/in"));
  EXPECT_EQ(folder->Read("in", 100), std::nullopt);
  folder->Remove("in");
  EXPECT_TRUE(fs::exists(P("victim")));
  ASSERT_EQ(::mkfifo(P("auto/fifo").c_str(), 0600), 0);
  EXPECT_EQ(folder->Read("fifo", 100), std::nullopt);
  test::PutFile(P("auto/in"), {'a', 'b', 'c'});
  EXPECT_EQ(folder->Read("in", 100), std::optional<std::string>("abc"));
  EXPECT_EQ(folder->Read("in", 2), std::optional<std::string>("ab"));
  EXPECT_EQ(folder->Read("none", 100), std::nullopt);
  folder->Remove("in");
  EXPECT_FALSE(fs::exists(P("auto/in")));
}

TEST_F(PrivateFolderTest, TheCheckedFolderStaysTheOneUsedWhenAnotherTakesItsName) {
  std::string error;
  const auto folder = PrivateFolder::Open(P("auto").string(), error);
  ASSERT_TRUE(folder) << error;
  fs::rename(P("auto"), P("moved"));
  fs::create_directory(P("auto"));
  ::chmod(P("auto").c_str(), 0777);
  test::PutFile(P("auto/in"), {'x'});
  EXPECT_EQ(folder->Read("in", 10), std::nullopt);
  EXPECT_TRUE(folder->WriteWhole("state", "s\n", error)) << error;
  EXPECT_EQ(FileText(P("moved/state")), "s\n");
  EXPECT_FALSE(fs::exists(P("auto/state")));
}

}  // namespace
}  // namespace tavro::platform
#endif
