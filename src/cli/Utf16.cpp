// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Utf16.h"

namespace tavro::cli {

// Walks zero-terminated UTF-16 one code point at a time and appends each as one to four UTF-8
// bytes.
std::string Narrow16(const char16_t* s) {
  std::string out;
  for (; *s; ++s) {
    unsigned c = *s;
    // The current unit isn't zero, so s[1] is at worst the terminator, which fails the range test.
    if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (unsigned(s[1]) - 0xDC00);
      ++s;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace tavro::cli
