#pragma once
// The seven 24Cxx chip types and the two process-wide values that say which
// one is selected. Written only on the user-interface thread; workers read
// them while the controls that change them are disabled.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavro {

using ChipType = std::uint8_t;  // 0 = 24C02 ... 6 = 24C128

struct ChipInfo {
  std::string_view name;
  std::uint32_t capacity;        // bytes: 256 << type
  int readProgressMax;           // 16-byte blocks - 1 (read, verify)
  int writeProgressMax;          // 64-byte blocks - 1 (write, erase)
};

inline constexpr int CHIP_TYPE_COUNT = 7;

inline constexpr std::array<ChipInfo, CHIP_TYPE_COUNT> ChipTable{{
    {"24C02", 256, 15, 3},
    {"24C04", 512, 31, 7},
    {"24C08", 1024, 63, 15},
    {"24C16", 2048, 127, 31},
    {"24C32", 4096, 255, 63},
    {"24C64", 8192, 511, 127},
    {"24C128", 16384, 1023, 255},
}};

// Chip type by name ("24C16", case-insensitive); nullopt when unknown.
std::optional<ChipType> ChipTypeFromName(std::string_view name);

extern std::uint8_t g_chipType;       // 1 (24C04) at start
extern std::uint32_t g_chipCapacity;  // 0 until the first chip-type change

// The toolkit-free half of a chip-type change: for a type whose low byte is
// 0 to 6 sets g_chipCapacity from the table; any other value leaves it. The
// front end then shows FreshImage(). UI thread only.
void ApplyChipCapacity(unsigned type);

// g_chipCapacity bytes of 0xFF, the value erasing writes.
std::vector<std::uint8_t> FreshImage();

}  // namespace tavro
