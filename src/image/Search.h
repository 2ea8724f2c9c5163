// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding a byte pattern in the image, and reading the patterns and
// addresses a user types: hex bytes with "??" for any byte, an address in
// hex (with or without "0x") or in decimal.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "image/DiffMarks.h"

namespace tavro::image {

// A byte value, or kAnyByte.
inline constexpr int kAnyByte = -1;
using Pattern = std::vector<int>;

// "DE AD be ef", "DEADBEEF", "de ?? ef": pairs of hex digits or "??",
// blanks between pairs allowed; nullopt for anything else or nothing.
std::optional<Pattern> ParseHexPattern(std::string_view text);
// The bytes themselves.
Pattern LiteralPattern(std::string_view bytes);

// The first match at or after from (forward; from past the end wraps) or
// the last at or before from (backward); when there is none that side, the
// search goes on from the other end and sets wrapped.
std::optional<ByteRange> FindPattern(const std::uint8_t* data, int length, const Pattern& pattern, int from,
                                     bool forward, bool* wrapped = nullptr);

// An address: hex digits with an optional "0x", or decimal digits when
// decimal; blanks around allowed. nullopt when it is not one or does not
// fit in 32 bits.
std::optional<std::uint32_t> ParseAddress(std::string_view text, bool decimal);

}  // namespace tavro::image
