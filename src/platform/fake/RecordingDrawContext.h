// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A drawing context for tests: fixed metrics and a record of every call.
//
// Metrics: every character is a 7 x 14 pixel cell in any font, so
// GetTextExtent(text) is (7 x code points, 14) and GetCharAdvance is 7.
// Bitmaps come from a process-wide registry of named fake bitmaps ("BM1" and
// "BM2" are 80 x 15 from the start); an unknown name is 0 x 0 and draws nothing.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DrawContext.h"

namespace tavro::platform::fake {

inline constexpr int kCellWidth = 7;
inline constexpr int kCellHeight = 14;

enum class DrawOp {
  FillSolidRect,
  SetTextColor,
  SetBkColor,
  SetBkMode,
  SelectFont,
  TextOut,
  DrawText,          // drawn (not DT_CALCRECT)
  CalcRect,          // DrawText with DT_CALCRECT: measured only
  DrawDisabledText,
  DrawBitmap,
  StretchBitmap,
  Line,
  Draw3dRect,
  SetClipRect,
  ClearClip,
};

// One recorded call. Fields not used by an op keep their defaults; the
// drawing state (colours, mode, font, clip) is the state at the call.
struct DrawCall {
  DrawOp op = DrawOp::FillSolidRect;
  // FillSolidRect, Draw3dRect, StretchBitmap, SetClipRect: the rectangle.
  // Text ops: the pixels the text covers (its extent at its drawn place).
  // DrawBitmap: the bitmap's pixels at (x, y) (empty for an unknown name).
  Rect rect;
  // DrawText: the rectangle passed in (after DT_CALCRECT: the result).
  Rect bounds;
  Point point;   // TextOut, DrawDisabledText, DrawBitmap: (x, y); Line: start
  Point point2;  // Line: end
  std::string text;  // text ops: the text as passed; bitmap ops: the name
  std::string shown; // text ops: as displayed ('&' prefixes and ellipsis applied, lines by '\n')
  unsigned format = 0;         // DrawText flags
  Color color = 0;             // fill, line, SetTextColor/SetBkColor, 3-D top-left
  Color color2 = 0;            // 3-D bottom-right
  bool ok = true;              // bitmap ops: whether the bitmap exists
  Color textColor = 0;
  Color bkColor = 0xFFFFFF;
  BkMode bkMode = BkMode::Opaque;
  FontDesc font;
  bool clipped = false;
  Rect clip;
};

// Process-wide registry of fake bitmaps (thread-safe).
void RegisterFakeBitmap(std::string_view name, Size size);
void UnregisterFakeBitmap(std::string_view name);
// Back to "BM1" and "BM2" at 80 x 15 only.
void ResetFakeBitmaps();
Size FakeBitmapSize(std::string_view name);

// Number of code points of UTF-8 text (invalid bytes count one each).
std::size_t CodePoints(std::string_view text);

class RecordingDrawContext : public DrawContext {
 public:
  RecordingDrawContext();

  // DrawContext
  void FillSolidRect(const Rect& r, Color c) override;
  void SetTextColor(Color c) override;
  void SetBkColor(Color c) override;
  void SetBkMode(BkMode mode) override;
  void SelectFont(const FontDesc& font) override;
  Size GetTextExtent(std::string_view text) override;
  int GetCharAdvance(char32_t ch) override;
  void TextOut(int x, int y, std::string_view text) override;
  int DrawText(std::string_view text, Rect& r, unsigned format) override;
  void DrawDisabledText(int x, int y, std::string_view text) override;
  Size GetBitmapSize(std::string_view name) override;
  bool DrawBitmap(std::string_view name, int x, int y) override;
  bool StretchBitmap(std::string_view name, const Rect& dest) override;
  void Line(int x1, int y1, int x2, int y2, Color c) override;
  void Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) override;
  void SetClipRect(const Rect& r) override;
  void ClearClip() override;

  // The record.
  const std::vector<DrawCall>& Calls() const { return m_calls; }
  std::vector<DrawCall> CallsOf(DrawOp op) const;
  std::vector<DrawCall> Where(const std::function<bool(const DrawCall&)>& pred) const;
  // Text that reached the surface: TextOut, DrawText (not CalcRect), DrawDisabledText.
  std::vector<DrawCall> TextRuns() const;
  // The texts of TextRuns() in order.
  std::vector<std::string> Texts() const;
  // The first text run whose text equals text; nullptr when none.
  const DrawCall* FindText(std::string_view text) const;
  std::size_t Count(DrawOp op) const;
  void Clear() { m_calls.clear(); }

  // The colour last painted at a pixel by a solid fill or the opaque
  // background of a text run (clip respected); nullopt when none painted it.
  std::optional<Color> FillColorAt(Point p) const;

  // The current state.
  Color BkColor() const { return m_bkColor; }
  const FontDesc& Font() const { return m_font; }
  const Rect& Clip() const { return m_clip; }

 private:
  DrawCall Make(DrawOp op) const;

  std::vector<DrawCall> m_calls;
  Color m_textColor = 0;
  Color m_bkColor = 0xFFFFFF;
  BkMode m_bkMode = BkMode::Opaque;
  FontDesc m_font;
  bool m_clipped = false;
  Rect m_clip;
};

}  // namespace tavro::platform::fake
