// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dumpfile/Compare.h"

using namespace tavro::dumpfile;

namespace tavro {
namespace {

// Tests the comparison of two images and the blank check of one. The range cases flip listed
// addresses in a copy of a 256-byte image and expect the changes back as runs with inclusive ends,
// whose lengths must add up to the number of flipped bytes. Addresses in a case must be below 256
// and listed once, because a second flip would restore the byte.
struct DiffCase {
  const char* name;
  std::vector<std::uint32_t> changed;                          // addresses flipped in b
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // start, end
};

void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

class Ranges : public ::testing::TestWithParam<DiffCase> {};

TEST_P(Ranges, AreTheRunsOfChangedAddresses) {
  const DiffCase& c = GetParam();
  std::vector<std::uint8_t> a(256);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> b = a;
  // XOR with a non-zero value changes the byte whatever it held.
  for (std::uint32_t at : c.changed) b[at] ^= 0x5A;
  const auto got = DifferingRanges(a, b);
  // Fatal on a mismatch, because the loop below indexes both lists by the same i.
  ASSERT_EQ(got.size(), c.ranges.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].start, c.ranges[i].first) << i;
    EXPECT_EQ(got[i].end, c.ranges[i].second) << i;
    // Ends are inclusive, hence the + 1: {16, 19} is 4 bytes.
    total += c.ranges[i].second - c.ranges[i].first + 1;
  }
  EXPECT_EQ(DifferingBytes(got), total);
  // Also ties the table to itself: for {3, 4, 6} the ranges give 2 + 1 = 3, the number of flips.
  EXPECT_EQ(DifferingBytes(got), c.changed.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ranges,
    ::testing::Values(DiffCase{"equal", {}, {}},
                      DiffCase{"first byte", {0}, {{0, 0}}},
                      DiffCase{"last byte", {255}, {{255, 255}}},
                      DiffCase{"a run", {16, 17, 18, 19}, {{16, 19}}},
                      DiffCase{"two runs one apart", {3, 4, 6}, {{3, 4}, {6, 6}}},
                      DiffCase{"from the start to the end", {0, 1, 254, 255}, {{0, 1}, {254, 255}}}),
    [](const auto& info) {
      // gtest allows no spaces in test names, so "a run" becomes "a_run".
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(Ranges, WholeImageIsOneRange) {
  const std::vector<std::uint8_t> a(16384, 0x00), b(16384, 0xFF);
  const auto got = DifferingRanges(a, b);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Count(), 16384u);
}

TEST(Blank, CountsAndNamesTheFirstOtherByte) {
  std::vector<std::uint8_t> chip(2048, 0xFF);
  BlankCheck b = CheckBlank(chip);
  EXPECT_FALSE(b.first);
  EXPECT_EQ(b.notBlank, 0u);

  // The higher address is written first, yet 0x123 must be reported: first means lowest address.
  // 0x7FF is the last byte of the chip, and 0xFE differs from blank by a single bit.
  chip[0x7FF] = 0x00;
  chip[0x123] = 0xFE;
  b = CheckBlank(chip);
  ASSERT_TRUE(b.first);
  EXPECT_EQ(*b.first, 0x123u);
  EXPECT_EQ(b.firstValue, 0xFE);
  EXPECT_EQ(b.notBlank, 2u);
}

}  // namespace
}  // namespace tavro
