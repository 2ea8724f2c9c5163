// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the self-painted controls draw with. Hosts hand OnPaint a context
// that already paints off-screen and is copied to the window in one block.
#include <cstdint>
#include <string_view>

#include "platform/Font.h"
#include "platform/Geometry.h"

namespace tavro::platform {

// Text format flags, values of the Windows DT_ flags.
enum : unsigned {
  DT_LEFT = 0x0,
  DT_TOP = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_EXPANDTABS = 0x40,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
  DT_END_ELLIPSIS = 0x8000,
};

enum class BkMode { Transparent, Opaque };

class DrawContext {
 public:
  virtual ~DrawContext() = default;

  virtual void FillSolidRect(const Rect& r, Color c) = 0;
  virtual void SetTextColor(Color c) = 0;
  virtual void SetBkColor(Color c) = 0;
  virtual void SetBkMode(BkMode mode) = 0;

  // Selects a font made from the description (the host caches fonts).
  virtual void SelectFont(const FontDesc& font) = 0;
  // Measurements in the selected font. Text is UTF-8.
  virtual Size GetTextExtent(std::string_view text) = 0;
  virtual int GetCharAdvance(char32_t ch) = 0;

  virtual void TextOut(int x, int y, std::string_view text) = 0;
  // Draws (or with DT_CALCRECT measures into r) text in r; returns the height.
  virtual int DrawText(std::string_view text, Rect& r, unsigned format) = 0;
  // Text in the platform's disabled (embossed) look.
  virtual void DrawDisabledText(int x, int y, std::string_view text) = 0;

  // Bitmaps from the program's resources, by name. A size of 0 x 0 and a
  // false result mean the bitmap does not exist.
  virtual Size GetBitmapSize(std::string_view name) = 0;
  virtual bool DrawBitmap(std::string_view name, int x, int y) = 0;
  virtual bool StretchBitmap(std::string_view name, const Rect& dest) = 0;

  // One-pixel lines and outlines.
  virtual void Line(int x1, int y1, int x2, int y2, Color c) = 0;
  // Left and top edges in topLeft, right and bottom edges in bottomRight.
  virtual void Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) = 0;

  // Restricts drawing to r until ClearClip().
  virtual void SetClipRect(const Rect& r) = 0;
  virtual void ClearClip() = 0;
};

}  // namespace tavro::platform
