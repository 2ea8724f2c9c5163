// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two process-wide values that say which chip type is selected. Written
// only on the user-interface thread, and only here (SelectChipType,
// RestoreStartChipType); workers
// take their copies when they start.

#include <cstdint>
#include <vector>

#include "device/ChipTable.h"

namespace tavro::ops {

using device::ChipTable;
using device::ChipType;
using device::CHIP_TYPE_COUNT;

extern std::uint8_t g_chipType;       // DEFAULT_CHIP_TYPE (24C04) at start
extern std::uint32_t g_chipCapacity;  // 0 until the first chip-type change

// Stores the low byte of type into g_chipType and, for a type 0 to 6, its
// capacity into g_chipCapacity; any other type leaves the capacity. The
// front end then shows FreshImage(). UI thread only.
void SelectChipType(unsigned type);

// g_chipType back to its value at start (a new main view); the capacity
// stays until the view's first chip-type change. UI thread only.
void RestoreStartChipType();

// g_chipCapacity bytes of 0xFF, the value erasing writes.
std::vector<std::uint8_t> FreshImage();

}  // namespace tavro::ops
