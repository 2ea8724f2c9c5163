// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextEncoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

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

#ifdef _WIN32

std::string ToGbk(char32_t ch) {
  if (ch < 0x80) return std::string(1, static_cast<char>(ch));
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {};
  wchar_t wide[2];
  int n = 1;
  // wchar_t has 16 bits here, so higher characters need a surrogate pair: U+1F600 becomes D83D
  // DE00.
  if (ch >= 0x10000) {
    wide[0] = static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    n = 2;
  } else {
    wide[0] = static_cast<wchar_t>(ch);
  }
  char out[8];
  BOOL usedDefault = FALSE;
  // Without the no-best-fit flag a look-alike could be substituted unnoticed; usedDefault reports
  // a character that has no mapping.
  const int len = ::WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, n, out, sizeof out, nullptr, &usedDefault);
  if (len <= 0 || usedDefault) return {};
  return std::string(out, static_cast<std::size_t>(len));
}

#else

std::string ToGbk(char32_t ch) {
  if (ch < 0x80) return std::string(1, static_cast<char>(ch));
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {};
  // One conversion descriptor per thread: iconv keeps state in it.
  thread_local iconv_t cd = ::iconv_open("CP936", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Spelled out low byte first to match "UTF-32LE" whatever the host's byte order: U+4E2D is 2D 4E
  // 00 00.
  unsigned char in[4] = {static_cast<unsigned char>(ch), static_cast<unsigned char>(ch >> 8),
                         static_cast<unsigned char>(ch >> 16), static_cast<unsigned char>(ch >> 24)};
  char out[8];
  char* inp = reinterpret_cast<char*>(in);
  char* outp = out;
  std::size_t inLeft = sizeof in, outLeft = sizeof out;
  if (::iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(out, static_cast<std::size_t>(outp - out));
}

#endif

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = NextUtf8(utf8, i);
    if (c != kNoChar) out += ToGbk(c);
  }
  return out;
}

}  // namespace tavro::platform
