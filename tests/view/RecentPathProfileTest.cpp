// SPDX-License-Identifier: GPL-3.0-or-later
// The profile form of a recent path: a name that is not UTF-8 is kept byte
// for byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"
#include "view/RecentFiles.h"

namespace tavro::view {
namespace {
using platform::IsValidUtf8;

TEST(RecentPathProfile, ANameThatIsNotUtf8RoundTripsByteForByte) {
  for (const std::string& path : {std::string("/home/u/bad\xFF.bin"), std::string("/tmp/caf\xE9 100%.bin"),
                                 std::string("/tmp/\xE5\xAD\xFF\xFE"), std::string("bytes:/odd"),
                                 std::string("/tmp/存储器 50%.bin"), std::string("/tmp/a.bin")}) {
    const std::string value = RecentPathToProfile(path);
    EXPECT_TRUE(IsValidUtf8(value)) << value;
    EXPECT_EQ(RecentPathFromProfile(value), path) << value;
  }
  // A UTF-8 name is its own value; the escaped form shows what it can.
  EXPECT_EQ(RecentPathToProfile("/tmp/存储器 50%.bin"), "/tmp/存储器 50%.bin");
  EXPECT_EQ(RecentPathToProfile("/home/u/bad\xFF 5%.bin"), "bytes:/home/u/bad%FF 5%25.bin");
  // A broken escape is taken literally.
  EXPECT_EQ(RecentPathFromProfile("bytes:/a%G1%4"), "/a%G1%4");
}

// The profile keeps a value as written except for the blanks that begin it,
// and a line end ends it: a path that would lose either is kept as bytes.
TEST(RecentPathProfile, ANameThatTheProfileWouldChangeIsKeptAsBytes) {
  struct Case {
    std::string path;
    std::string value;  // "" when the path is its own value
  } cases[] = {
      {"/tmp/dump_$HOME.bin", ""},
      {"C:\\dir\\x\\$y.bin", ""},
      {"/tmp/trailing .bin ", ""},
      {"/tmp/\"q\" #c ;d=[e]", ""},
      {" lead.bin", "bytes: lead.bin"},
      {"\tlead.bin", "bytes:%09lead.bin"},
      {"/tmp/new\nline.bin", "bytes:/tmp/new%0Aline.bin"},
      {"/tmp/cr\r 5%.bin", "bytes:/tmp/cr%0D 5%25.bin"},
      {std::string("/tmp/nul\0x", 10), "bytes:/tmp/nul%00x"},
      {"/tmp/del\x7F", "bytes:/tmp/del%7F"},
  };
  for (const Case& c : cases) {
    const std::string value = RecentPathToProfile(c.path);
    EXPECT_EQ(value, c.value.empty() ? c.path : c.value);
    EXPECT_EQ(RecentPathFromProfile(value), c.path) << value;
    EXPECT_NE(value.front(), ' ');
    for (const char ch : value) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << value;
  }
}

}  // namespace
}  // namespace tavro::view
