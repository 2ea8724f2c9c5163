// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 checks for names that are bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"

namespace tavro::platform {
namespace {

// Runs each sample of bytes through the validity check and through the conversion for display,
// which puts this replacement character in place of bytes that are not valid UTF-8.
const std::string kFFFD = "\xEF\xBF\xBD";

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
  std::string shown;
};

// GoogleTest finds this by the argument's namespace and prints the case name instead of the raw
// bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ValidityAndTheShownForm) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  EXPECT_EQ(ShowableUtf8(c.bytes), c.shown);
  // Whatever goes in, the shown form must itself be valid.
  EXPECT_TRUE(IsValidUtf8(ShowableUtf8(c.bytes)));
}

// Each bad byte gets its own replacement, not each bad sequence: the three bytes of the surrogate
// give three. Valid text passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8,
    ::testing::Values(Utf8Case{"Empty", "", true, ""},
                      Utf8Case{"Ascii", "/tmp/a.bin", true, "/tmp/a.bin"},
                      Utf8Case{"Chinese", "/tmp/存储器.bin", true, "/tmp/存储器.bin"},
                      Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
                      Utf8Case{"LoneFF", "bad\xFF.bin", false, "bad" + kFFFD + ".bin"},
                      Utf8Case{"Latin1Name", "caf\xE9", false, "caf" + kFFFD},
                      Utf8Case{"CutSequence", "\xE5\xAD", false, kFFFD + kFFFD},
                      Utf8Case{"Overlong", "\xC0\xAF", false, kFFFD + kFFFD},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", false, kFFFD + kFFFD + kFFFD},
                      Utf8Case{"AboveTheRange", "\xF4\x90\x80\x80", false, kFFFD + kFFFD + kFFFD + kFFFD},
                      Utf8Case{"ContinuationAlone", "a\x80z", false, "a" + kFFFD + "z"}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavro::platform
