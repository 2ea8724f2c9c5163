// SPDX-License-Identifier: GPL-3.0-or-later
// One character as GBK through the Windows code page 936.
#include "platform/TextEncoding.h"
#include "platform/win/WinApi.h"

namespace tavro::platform {

std::string ToGbk(char32_t ch) {
  if (ch < 0x80) return std::string(1, static_cast<char>(ch));
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {};
  wchar_t wide[2];
  int n = 1;
  if (ch >= 0x10000) {
    wide[0] = static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10));
    wide[1] = static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    n = 2;
  } else {
    wide[0] = static_cast<wchar_t>(ch);
  }
  char out[8];
  BOOL usedDefault = FALSE;
  const int len = ::WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, n, out, sizeof out, nullptr, &usedDefault);
  if (len <= 0 || usedDefault) return {};
  return std::string(out, static_cast<std::size_t>(len));
}

std::string GbkCharToUtf8(std::string_view gbk) {
  if (gbk.size() == 1 && static_cast<unsigned char>(gbk[0]) < 0x80) return std::string(gbk);
  if (gbk.size() != 2) return {};
  wchar_t wide[2];
  const int n = ::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), 2, wide, 2);
  if (n != 1) return {};
  char out[8];
  const int len = ::WideCharToMultiByte(CP_UTF8, 0, wide, 1, out, sizeof out, nullptr, nullptr);
  if (len <= 0) return {};
  return std::string(out, static_cast<std::size_t>(len));
}

}  // namespace tavro::platform
