// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/ChipSelection.h"

namespace tavro::ops {

// Keeps the selected type and its capacity as separate globals: restoring the start type leaves
// the capacity, and FreshImage sizes itself from the capacity alone, empty at 0.
std::uint8_t g_chipType = device::DEFAULT_CHIP_TYPE;
std::uint32_t g_chipCapacity = 0;

void SelectChipType(unsigned type) {
  g_chipType = static_cast<std::uint8_t>(type & 0xFFu);
  if (g_chipType < CHIP_TYPE_COUNT) g_chipCapacity = ChipTable[g_chipType].capacity();
}

void RestoreStartChipType() { g_chipType = device::DEFAULT_CHIP_TYPE; }

std::vector<std::uint8_t> FreshImage() {
  return std::vector<std::uint8_t>(g_chipCapacity, 0xFF);
}

}  // namespace tavro::ops
