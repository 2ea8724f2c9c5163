// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/Search.h"

#include <algorithm>

namespace tavro::image {
namespace {

// Turns typed text into patterns and addresses, and searches a run of bytes for a pattern. Both
// parsers refuse the whole text at the first bad character instead of returning a partial result.
// A pattern holds ints so that kAnyByte can stand beside the byte values, and the search tries one
// start after another, first on the asked side of from, then on the rest.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool MatchesAt(const std::uint8_t* data, int at, const Pattern& p) {
  for (std::size_t k = 0; k < p.size(); ++k)
    if (p[k] != kAnyByte && data[at + static_cast<int>(k)] != p[k]) return false;
  return true;
}

}  // namespace

std::optional<Pattern> ParseHexPattern(std::string_view text) {
  Pattern out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return std::nullopt;  // half a byte
    const char a = text[i], b = text[i + 1];
    if (a == '?' && b == '?') {
      out.push_back(kAnyByte);
    } else {
      // A blank or a lone '?' within a pair has no hex value, so "D E" and "?F" are refused.
      const int hi = HexValue(a), lo = HexValue(b);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(hi * 16 + lo);
    }
    i += 2;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

Pattern LiteralPattern(std::string_view bytes) {
  Pattern out;
  out.reserve(bytes.size());
  // Without the cast, a byte 0xFF in a signed char would become -1, which is kAnyByte.
  for (char c : bytes) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

std::optional<ByteRange> FindPattern(const std::uint8_t* data, int length, const Pattern& pattern, int from,
                                     bool forward, bool* wrapped) {
  if (wrapped) *wrapped = false;
  const int n = static_cast<int>(pattern.size());
  if (n == 0 || n > length || !data) return std::nullopt;
  const int last = length - n;  // the last start a match can have
  auto scan = [&](int first, int end, int step) -> std::optional<ByteRange> {
    for (int at = first; at != end; at += step)
      if (MatchesAt(data, at, pattern)) return ByteRange{at, at + n};
    return std::nullopt;
  };
  if (forward) {
    // With length 10 and a 3-byte pattern, last is 7; from 9 gives start 8, the first scan is
    // empty and the second covers 0 to 7.
    const int start = std::clamp(from, 0, last + 1);
    if (auto r = scan(start, last + 1, 1)) return r;
    if (wrapped) *wrapped = true;
    return scan(0, std::min(start, last + 1), 1);
  }
  const int start = std::clamp(from, -1, last);
  if (auto r = scan(start, -1, -1)) return r;
  // This stays true even when the second scan finds nothing.
  if (wrapped) *wrapped = true;
  return scan(last, start, -1);
}

std::optional<std::uint32_t> ParseAddress(std::string_view text, bool decimal) {
  text = Trim(text);
  if (!decimal && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  unsigned long long v = 0;
  for (char c : text) {
    const int d = decimal ? ((c >= '0' && c <= '9') ? c - '0' : -1) : HexValue(c);
    if (d < 0) return std::nullopt;
    v = v * (decimal ? 10 : 16) + static_cast<unsigned>(d);
    // Testing after each digit keeps v within 32 bits before the next multiplication, so long
    // input cannot overflow it.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

}  // namespace tavro::image
