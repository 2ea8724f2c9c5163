// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextEncoding.h"

// ToGbk is the system's: TextEncodingWin.cpp, TextEncodingPosix.cpp.

namespace tavro::platform {
namespace {

// Turns UTF-8 text into GBK bytes one code point at a time. Utf8ToGbk decodes with NextUtf8 and
// appends what ToGbk returns, and ToGbk has one body per platform. A failed decode is passed on as
// this marker, which no decoded value can equal, while a character that cannot be converted comes
// back as an empty string and so adds nothing.
constexpr char32_t kNoChar = 0xFFFFFFFF;

// One character of UTF-8 from s at i (i moves past it); kNoChar when malformed.
char32_t NextUtf8(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  int more = 0;
  char32_t c = 0;
  if (b < 0x80) return b;
  if ((b & 0xE0) == 0xC0) { more = 1; c = b & 0x1F; }
  else if ((b & 0xF0) == 0xE0) { more = 2; c = b & 0x0F; }
  else if ((b & 0xF8) == 0xF0) { more = 3; c = b & 0x07; }
  else return kNoChar;
  // A byte that is not a continuation byte is left unread, so decoding resumes there: C3 41 loses
  // C3 but still yields 'A'.
  for (int k = 0; k < more; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kNoChar;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return c;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextUtf8(utf8, i);
    if (c != kNoChar) out += ToGbk(c);
  }
  return out;
}

}  // namespace tavro::platform
