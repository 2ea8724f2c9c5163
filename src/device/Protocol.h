// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programmer's wire facts, in one place: its USB ids, its two feature
// reports and their lengths, and the block sizes the reports carry. The
// protocol code, the chip table's self-check and the simulated programmer
// all read these, so the two ends of the link cannot drift apart.

#include <cstddef>
#include <cstdint>

namespace tavro::device {

inline constexpr std::uint16_t PROGRAMMER_VENDOR_ID = 0x6677;
inline constexpr std::uint16_t PROGRAMMER_PRODUCT_ID = 0x0002;

inline constexpr std::uint8_t REPORT_ID_CHIP = 1;
inline constexpr std::uint8_t REPORT_ID_DATA = 2;
inline constexpr std::size_t CHIP_REPORT_LENGTH = 16;
inline constexpr std::size_t IDENTIFY_REPLY_LENGTH = 8;
inline constexpr std::size_t DATA_REPORT_LENGTH = 68;

inline constexpr std::size_t READ_BLOCK_SIZE = 16;   // chip bytes in one data answer
inline constexpr std::size_t WRITE_BLOCK_SIZE = 64;  // chip bytes in one data report sent
inline constexpr std::size_t WRITE_DATA_OFFSET = 4;  // where they start in that report
// A write names its block in one byte, so a chip holds at most this many.
inline constexpr std::size_t MAX_WRITE_BLOCKS = 256;

static_assert(READ_BLOCK_SIZE <= DATA_REPORT_LENGTH);
static_assert(WRITE_DATA_OFFSET + WRITE_BLOCK_SIZE <= DATA_REPORT_LENGTH);

}  // namespace tavro::device
