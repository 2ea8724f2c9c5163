// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the go-to and find dialogs take, checked before they close: an
// address inside the image, a hex pattern or a text to find.
#include <optional>
#include <string>
#include <string_view>

#include "image/Search.h"

namespace tavro::view {

enum class FindMode { Hex, Gbk, Ascii };
struct FindQuery {
  std::string text;  // UTF-8, as typed
  FindMode mode = FindMode::Hex;
};

// The pattern, or the reason (a text of res/, untranslated) there is none.
struct ParsedFind {
  std::optional<image::Pattern> pattern;
  std::string_view error;
};
// Hex: ParseHexPattern. Gbk: the text's GBK bytes, as typing stores them.
// Ascii: the text as it is, refused when it holds anything beyond ASCII.
ParsedFind ParseFind(const FindQuery& query);

// The offset, or the message to show (translated).
struct ParsedAddress {
  std::optional<int> offset;
  std::string error;
};
ParsedAddress ParseGoTo(std::string_view text, bool decimal, int length);

}  // namespace tavro::view
