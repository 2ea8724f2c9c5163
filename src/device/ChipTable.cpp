// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/ChipTable.h"

namespace tavro::device {

namespace {

// The table's own check: codes are the row + 1, names are "24C" and the
// capacity in kilobits, every capacity is whole read and write blocks, and
// the last write block's number still fits the one byte the protocol has
// for it (a larger part would wrap onto block 0 without a word).
constexpr bool TableIsConsistent() {
  for (int t = 0; t < CHIP_TYPE_COUNT; ++t) {
    const ChipInfo& c = ChipTable[t];
    if (c.identCode != t + 1) return false;
    if (c.capacity() % WRITE_BLOCK_SIZE != 0 || c.capacity() % READ_BLOCK_SIZE != 0) return false;
    if (c.capacity() / WRITE_BLOCK_SIZE > MAX_WRITE_BLOCKS) return false;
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

std::string ChipNameRange() {
  return std::string(ChipTable.front().name) + " ... " + std::string(ChipTable.back().name);
}

std::string ChipNameList() {
  std::string list;
  for (const ChipInfo& c : ChipTable) {
    if (!list.empty()) list += ", ";
    list += c.name;
  }
  return list;
}

}  // namespace tavro::device
