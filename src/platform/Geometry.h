// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plain geometry and colour types shared by the self-painted controls.
#include <cstdint>

namespace tavro::platform {

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int cx = 0, cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Left and top inclusive, right and bottom exclusive.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// 0x00BBGGRR.
using Color = std::uint32_t;
inline constexpr Color Rgb(int r, int g, int b) {
  return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int RedOf(Color c) { return c & 0xFF; }
inline constexpr int GreenOf(Color c) { return (c >> 8) & 0xFF; }
inline constexpr int BlueOf(Color c) { return (c >> 16) & 0xFF; }
inline constexpr Color kNoColor = 0xFFFFFFFFu;  // -1: "use the system colour"

// Contrast of two colours as the ratio of their relative luminances (1 to 21,
// sRGB with the usual +0.05 flare).
double ContrastRatio(Color a, Color b);
// text when it stands out enough on back (a ratio of 4.5, the usual minimum
// for body text), else black or white, whichever stands out more.
Color ReadableTextColor(Color text, Color back);

enum class SysColor {
  Window,
  WindowText,
  Highlight,
  HighlightText,
  Menu,
  MenuText,
  BtnFace,
  BtnHighlight,
  BtnShadow,
  BtnText,
  GrayText,
};

}  // namespace tavro::platform
