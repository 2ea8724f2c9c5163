// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lays out text for DrawContext::DrawText the way the DT_ flags ask for it:
// '&' prefixes (unless DT_NOPREFIX), line breaks (unless DT_SINGLELINE),
// word breaks (DT_WORDBREAK), an end ellipsis (DT_END_ELLIPSIS, single line),
// alignment in the rectangle. Shared by every drawing context, so the fake
// and the real one place text alike; only the measuring differs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace tavro::platform {

struct TextLayoutLine {
  std::string text;  // as displayed: prefixes removed
  Rect rect;         // where it is drawn
};

struct TextLayout {
  std::vector<TextLayoutLine> lines;
  Size extent;       // widest line x (lines x line height)
  Rect calcRect;     // what DT_CALCRECT makes of the rectangle
  int result = 0;    // DrawText's return value
};

// measure gives the width of a piece of text in the current font.
TextLayout LayoutText(std::string_view text, const Rect& r, unsigned format, int lineHeight,
                      const std::function<int(std::string_view)>& measure);

// Removes Windows '&' prefixes: "&&" shows one '&', "&x" shows x.
std::string StripMnemonicPrefixes(std::string_view text);

}  // namespace tavro::platform
