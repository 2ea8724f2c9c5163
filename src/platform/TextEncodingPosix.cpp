// SPDX-License-Identifier: GPL-3.0-or-later
// One character as GBK through iconv.
#include <iconv.h>

#include "platform/TextEncoding.h"

namespace tavro::platform {

std::string ToGbk(char32_t ch) {
  if (ch < 0x80) return std::string(1, static_cast<char>(ch));
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {};
  // One conversion descriptor per thread: iconv keeps state in it.
  thread_local iconv_t cd = ::iconv_open("CP936", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  unsigned char in[4] = {static_cast<unsigned char>(ch), static_cast<unsigned char>(ch >> 8),
                         static_cast<unsigned char>(ch >> 16), static_cast<unsigned char>(ch >> 24)};
  char out[8];
  char* inp = reinterpret_cast<char*>(in);
  char* outp = out;
  std::size_t inLeft = sizeof in, outLeft = sizeof out;
  if (::iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(out, static_cast<std::size_t>(outp - out));
}

std::string GbkCharToUtf8(std::string_view gbk) {
  if (gbk.size() == 1 && static_cast<unsigned char>(gbk[0]) < 0x80) return std::string(gbk);
  if (gbk.size() != 2) return {};
  thread_local iconv_t cd = ::iconv_open("UTF-8", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {gbk[0], gbk[1]};
  char out[8];
  char* inp = in;
  char* outp = out;
  std::size_t inLeft = sizeof in, outLeft = sizeof out;
  if (::iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return {};
  return std::string(out, static_cast<std::size_t>(outp - out));
}

}  // namespace tavro::platform
