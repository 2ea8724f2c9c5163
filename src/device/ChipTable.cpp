// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/ChipTable.h"

namespace tavro::device {

namespace {

// The table's own check: codes are the row + 1, names are "24C" and the
// capacity in kilobits, and every capacity is whole write blocks.
constexpr bool TableIsConsistent() {
  for (int t = 0; t < CHIP_TYPE_COUNT; ++t) {
    const ChipInfo& c = ChipTable[t];
    if (c.identCode != t + 1) return false;
    if (c.capacity() % WRITE_BLOCK_BYTES != 0) return false;
    unsigned kbit = c.capacity() * 8 / 1024;
    std::string_view digits = c.name.substr(3);
    unsigned parsed = 0;
    for (char ch : digits) parsed = parsed * 10 + unsigned(ch - '0');
    if (c.name.substr(0, 3) != "24C" || parsed != kbit) return false;
  }
  return true;
}
static_assert(TableIsConsistent());

}  // namespace

std::optional<ChipType> ChipTypeFromName(std::string_view name) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  for (int t = 0; t < CHIP_TYPE_COUNT; ++t) {
    std::string_view row = ChipTable[t].name;
    if (row.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < row.size() && same; ++i) same = lower(row[i]) == lower(name[i]);
    if (same) return static_cast<ChipType>(t);
  }
  return std::nullopt;
}

std::optional<ChipType> ChipTypeFromIdent(std::uint8_t code) {
  for (int t = 0; t < CHIP_TYPE_COUNT; ++t)
    if (ChipTable[t].identCode == code) return static_cast<ChipType>(t);
  return std::nullopt;
}

}  // namespace tavro::device
