// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparing a chip's contents with a file's, and the blank check: every
// differing run of addresses, not just the first, for the bench and the line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavro::dumpfile {

// A run of consecutive differing addresses, end inclusive.
struct DiffRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t Count() const { return end - start + 1; }
};

// The differing runs of a and b over their common length, in address order.
std::vector<DiffRange> DifferingRanges(const std::vector<std::uint8_t>& a,
                                       const std::vector<std::uint8_t>& b);

std::size_t DifferingBytes(const std::vector<DiffRange>& ranges);

// Erased EEPROM reads 0xFF everywhere.
struct BlankCheck {
  std::size_t notBlank = 0;                // bytes other than 0xFF
  std::optional<std::uint32_t> first;      // address of the first of them
  std::uint8_t firstValue = 0xFF;
};
BlankCheck CheckBlank(const std::vector<std::uint8_t>& bytes);

}  // namespace tavro::dumpfile
