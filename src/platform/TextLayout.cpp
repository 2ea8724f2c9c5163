// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextLayout.h"

#include <algorithm>

#include "platform/DrawContext.h"

namespace tavro::platform {
namespace {

// Drops the last code point.
void PopCodePoint(std::string& s) {
  if (s.empty()) return;
  // Steps back over continuation bytes to the lead byte, so a multi-byte character is removed
  // whole.
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}

std::vector<std::string> SplitWords(const std::string& line, int maxWidth,
                                    const std::function<int(std::string_view)>& measure) {
  // Greedy: as many words as fit; a word wider than the line stands alone.
  std::vector<std::string> out;
  std::string current;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t end = line.find(' ', i);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(i, end - i);
    std::string candidate = current.empty() ? word : current + ' ' + word;
    // The test for an empty line lets an overlong word through instead of pushing a blank line
    // before it. At one unit per character and maxWidth 5, "ab cd ef" gives "ab cd" and "ef".
    if (!current.empty() && measure(candidate) > maxWidth) {
      out.push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    i = end + 1;
  }
  // Also reached for an empty input line, so a blank line still yields one entry and keeps its
  // height.
  out.push_back(current);
  return out;
}

}  // namespace

std::string StripMnemonicPrefixes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // Taking the next character unseen is what makes "&&" yield one '&'; an '&' at the very end
      // is dropped.
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

TextLayout LayoutText(std::string_view text, const Rect& r, unsigned format, int lineHeight,
                      const std::function<int(std::string_view)>& measure) {
  TextLayout layout;
  std::string shown = (format & DT_NOPREFIX) ? std::string(text) : StripMnemonicPrefixes(text);
  const bool single = (format & DT_SINGLELINE) != 0;

  std::vector<std::string> lines;
  if (single) {
    lines.push_back(shown);
  } else {
    std::size_t i = 0;
    // Runs at least once, so empty text still gives one line, and text ending in '\n' gives an
    // extra empty one.
    while (true) {
      std::size_t end = shown.find('\n', i);
      std::string line = shown.substr(i, end == std::string::npos ? std::string::npos : end - i);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (format & DT_WORDBREAK) {
        for (auto& w : SplitWords(line, r.Width(), measure)) lines.push_back(std::move(w));
      } else {
        lines.push_back(std::move(line));
      }
      if (end == std::string::npos) break;
      i = end + 1;
    }
  }

  // Must come before the widths are measured, since alignment and extent use the shortened text.
  // If even the dots are too wide, they remain alone and overrun the rectangle.
  if ((format & DT_END_ELLIPSIS) && lines.size() == 1 && measure(lines[0]) > r.Width()) {
    std::string s = lines[0];
    while (!s.empty() && measure(s + "...") > r.Width()) PopCodePoint(s);
    lines[0] = s + "...";
  }

  int width = 0;
  std::vector<int> widths;
  for (const auto& l : lines) {
    widths.push_back(measure(l));
    width = std::max(width, widths.back());
  }
  const int height = lineHeight * static_cast<int>(lines.size());
  layout.extent = {width, height};

  int top = r.top;
  if (single && (format & DT_VCENTER)) {
    // A line taller than the rectangle makes the offset negative, so it overhangs at the top as
    // well as the bottom.
    top = r.top + (r.Height() - height) / 2;
  } else if (single && (format & DT_BOTTOM)) {
    top = r.bottom - height;
  }
  for (std::size_t n = 0; n < lines.size(); ++n) {
    int x = r.left;
    if (format & DT_CENTER) {
      x = r.left + (r.Width() - widths[n]) / 2;
    } else if (format & DT_RIGHT) {
      x = r.right - widths[n];
    }
    const int y = top + static_cast<int>(n) * lineHeight;
    // widths[n] belongs to lines[n], so both lists must keep the same order. Moving the text out
    // is fine because its width is already stored.
    layout.lines.push_back({std::move(lines[n]), {x, y, x + widths[n], y + lineHeight}});
  }

  layout.calcRect = {r.left, r.top, r.left + width, r.top + height};
  // Measured from r.top to the text's bottom when the line was shifted down: height 30 and line
  // height 16 give an offset of 7 and a result of 23.
  layout.result = (single && (format & (DT_VCENTER | DT_BOTTOM))) ? top + height - r.top : height;
  return layout;
}

}  // namespace tavro::platform
