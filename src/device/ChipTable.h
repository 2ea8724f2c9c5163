// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seven 24Cxx chip types, as plain data. A row gives the name and the
// programmer's identification code; capacity and the progress ranges follow
// from the type and the protocol's two block sizes, so nothing here can disagree.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/Protocol.h"

namespace tavro::device {

using ChipType = std::uint8_t;  // 0 = 24C02 ... 6 = 24C128


struct ChipInfo {
  std::string_view name;
  std::uint8_t identCode;  // what identification answers for this chip

  constexpr std::uint32_t capacity() const { return 256u << (identCode - 1); }
  // Highest progress step: blocks - 1 (read and verify; write and erase).
  constexpr int readProgressMax() const { return int(capacity() / READ_BLOCK_SIZE) - 1; }
  constexpr int writeProgressMax() const { return int(capacity() / WRITE_BLOCK_SIZE) - 1; }
};

inline constexpr int CHIP_TYPE_COUNT = 7;

// The row of a type is its position in the chip list.
inline constexpr std::array<ChipInfo, CHIP_TYPE_COUNT> ChipTable{{
    {"24C02", 1},
    {"24C04", 2},
    {"24C08", 3},
    {"24C16", 4},
    {"24C32", 5},
    {"24C64", 6},
    {"24C128", 7},
}};

// The type selected when a program starts: 24C04, the chip list's first
// selection.
inline constexpr ChipType DEFAULT_CHIP_TYPE = 1;

// Chip type by name ("24C16", case-insensitive); nullopt when unknown.
std::optional<ChipType> ChipTypeFromName(std::string_view name);

// Chip type whose identification code is code; nullopt for any other answer.
std::optional<ChipType> ChipTypeFromIdent(std::uint8_t code);

// For messages and help texts, so that none keeps a list of its own:
// "24C02 ... 24C128" (the first and last rows) and "24C02, 24C04, ..., 24C128".
std::string ChipNameRange();
std::string ChipNameList();

}  // namespace tavro::device
