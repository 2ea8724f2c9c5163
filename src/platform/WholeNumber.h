// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A number the user typed as a whole text: decimal digits or, where hex is
// allowed, 0x and hex digits; nothing before, after or between. The one
// reader of such numbers for option values (simulated programmers, serials).
#include <cstdint>
#include <limits>
#include <string_view>

namespace tavro::platform {

// False, leaving value alone, for anything else or a number above max.
constexpr bool ParseWholeNumber(std::string_view s, bool allowHex, std::uint64_t& value,
                                std::uint64_t max = std::numeric_limits<std::uint64_t>::max()) {
  std::size_t i = 0;
  unsigned base = 10;
  if (allowHex && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    i = 2;
  }
  if (i >= s.size()) return false;
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = unsigned(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
    else return false;
    if (v > (max - digit) / base) return false;
    v = v * base + digit;
  }
  value = v;
  return true;
}

}  // namespace tavro::platform
