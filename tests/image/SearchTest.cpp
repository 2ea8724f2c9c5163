// SPDX-License-Identifier: GPL-3.0-or-later
// Finding byte patterns, and reading typed patterns and addresses.
#include <gtest/gtest.h>

#include "image/Search.h"

namespace tavro::test {
namespace {

using image::kAnyByte;
using image::Pattern;

TEST(Search, HexPatterns) {
  const struct {
    const char* text;
    std::optional<Pattern> expected;
  } cases[] = {
      {"DE AD be ef", Pattern{0xDE, 0xAD, 0xBE, 0xEF}},
      {"deadBEEF", Pattern{0xDE, 0xAD, 0xBE, 0xEF}},
      {" 0a ?? ff ", Pattern{0x0A, kAnyByte, 0xFF}},
      {"??", Pattern{kAnyByte}},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"ABC", std::nullopt},   // half a byte
      {"A B", std::nullopt},   // a byte split by a blank
      {"?A", std::nullopt},
      {"0x12", std::nullopt},
      {"GG", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(image::ParseHexPattern(c.text), c.expected) << c.text;
}

// The pattern fits at 0 and 3. Forward, the starting place itself counts: from 0 it finds 0, from
// 1 it finds 3, and from 4 it wraps to 0. Starting at the length, 7, or at -1 going back is
// allowed and wraps.
TEST(Search, FindsFromAPlaceAndWraps) {
  const std::uint8_t data[] = {1, 2, 3, 1, 2, 3, 9};
  const Pattern p{1, kAnyByte, 3};
  const struct {
    int from;
    bool forward;
    std::optional<int> at;
    bool wrapped;
  } cases[] = {
      {0, true, 0, false},  {1, true, 3, false},  {4, true, 0, true},   {7, true, 0, true},
      {6, false, 3, false}, {2, false, 0, false}, {-1, false, 3, true},
  };
  for (const auto& c : cases) {
    bool wrapped = false;
    const auto r = image::FindPattern(data, 7, p, c.from, c.forward, &wrapped);
    // Stops the test before r is dereferenced without a value.
    ASSERT_EQ(r.has_value(), c.at.has_value()) << c.from;
    EXPECT_EQ(r->start, *c.at) << c.from << " " << c.forward;
    // The end is exclusive, one past the last of the three matched bytes.
    EXPECT_EQ(r->end, *c.at + 3);
    EXPECT_EQ(wrapped, c.wrapped) << c.from << " " << c.forward;
  }
  EXPECT_FALSE(image::FindPattern(data, 7, Pattern{4}, 0, true));
  EXPECT_FALSE(image::FindPattern(data, 2, p, 0, true));  // longer than the image
}

// The 0x prefix is optional in hex and refused in decimal. Values must fit in 32 bits: 4294967295
// is the largest, and hex 100000000 is one more than that.
TEST(Search, Addresses) {
  const struct {
    const char* text;
    bool decimal;
    std::optional<std::uint32_t> expected;
  } cases[] = {
      {"1F", false, 0x1F},      {"0x1f", false, 0x1F},   {" 0X00ff ", false, 0xFF}, {"100", true, 100},
      {"0x10", true, std::nullopt}, {"1F", true, std::nullopt}, {"", false, std::nullopt},
      {"0x", false, std::nullopt},  {"-1", false, std::nullopt}, {"100000000", false, std::nullopt},
      {"4294967295", true, 0xFFFFFFFFu},
  };
  for (const auto& c : cases) EXPECT_EQ(image::ParseAddress(c.text, c.decimal), c.expected) << c.text;
}

}  // namespace
}  // namespace tavro::test
