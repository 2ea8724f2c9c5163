// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/EditorInput.h"

#include <cstdio>

#include "platform/TextEncoding.h"
#include "res/Resources.h"

namespace tavro::view {
namespace {

// The code points of a UTF-8 text; nullopt when it is malformed.
std::optional<std::u32string> Decode(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) return std::nullopt;
    char32_t cp = n == 1 ? c : (c & (0x7F >> n));
    for (int k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d >> 6) != 2) return std::nullopt;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace

ParsedFind ParseFind(const FindQuery& query) {
  if (query.text.empty()) return {std::nullopt, res::TEXT_FIND_EMPTY};
  switch (query.mode) {
    case FindMode::Hex: {
      auto p = image::ParseHexPattern(query.text);
      if (!p) return {std::nullopt, res::TEXT_FIND_BAD_HEX};
      return {std::move(p), {}};
    }
    case FindMode::Ascii:
      for (char c : query.text)
        if (static_cast<unsigned char>(c) >= 0x80) return {std::nullopt, res::TEXT_FIND_NOT_ASCII};
      return {image::LiteralPattern(query.text), {}};
    case FindMode::Gbk: {
      const auto points = Decode(query.text);
      if (!points) return {std::nullopt, res::TEXT_FIND_NOT_GBK};
      std::string bytes;
      for (char32_t cp : *points) {
        const std::string g = platform::ToGbk(cp);
        if (g.empty()) return {std::nullopt, res::TEXT_FIND_NOT_GBK};
        bytes += g;
      }
      return {image::LiteralPattern(bytes), {}};
    }
  }
  return {std::nullopt, res::TEXT_FIND_BAD_HEX};
}

ParsedAddress ParseGoTo(std::string_view text, bool decimal, int length) {
  const auto a = image::ParseAddress(text, decimal);
  if (!a) return {std::nullopt, res::Tr(res::TEXT_GOTO_BAD)};
  if (length <= 0 || *a >= static_cast<std::uint32_t>(length)) {
    char last[32];
    std::snprintf(last, sizeof last, decimal ? "%d" : "0x%X", length > 0 ? length - 1 : 0);
    return {std::nullopt, res::FillIn(res::Tr(res::TEXT_GOTO_PAST_END), {last})};
  }
  return {static_cast<int>(*a), {}};
}

}  // namespace tavro::view
