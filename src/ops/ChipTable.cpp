/*
 * Finds a chip type by name and holds the selected capacity, which ApplyChipCapacity sets and
 * FreshImage reads, so they must run in that order.
 */
#include "ops/ChipTable.h"

namespace tavro {

std::uint8_t g_chipType = 1;
std::uint32_t g_chipCapacity = 0;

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

void ApplyChipCapacity(unsigned type) {
  // Just the low byte counts, so 0x103 picks row 3 and 2048 bytes; g_chipType stays as it was.
  const unsigned low = type & 0xFFu;
  if (low < static_cast<unsigned>(CHIP_TYPE_COUNT)) g_chipCapacity = ChipTable[low].capacity;
}

std::vector<std::uint8_t> FreshImage() {
  return std::vector<std::uint8_t>(g_chipCapacity, 0xFF);
}

}  // namespace tavro
