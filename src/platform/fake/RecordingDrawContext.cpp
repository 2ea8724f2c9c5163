// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/RecordingDrawContext.h"

#include <map>
#include <mutex>

#include "platform/TextLayout.h"

namespace tavro::platform::fake {
namespace {

// Records drawing operations for tests instead of producing pixels. Drawing and state calls append
// a DrawCall built by Make, which copies the current colours, background mode, font and clip, and
// the query methods search that list afterwards. Text is measured on a fixed grid, one cell per
// code point, so results do not depend on installed fonts. Bitmaps are just names with sizes in a
// registry shared by all contexts and guarded by a mutex; a test that changes it affects later
// ones until the defaults are restored.
struct BitmapRegistry {
  std::mutex mutex;
  std::map<std::string, Size, std::less<>> sizes;
  BitmapRegistry() { Defaults(); }
  void Defaults() {
    sizes.clear();
    sizes["BM1"] = {80, 15};
    sizes["BM2"] = {80, 15};
  }
};

BitmapRegistry& Bitmaps() {
  static BitmapRegistry registry;
  return registry;
}

int Measure1(std::string_view text) { return kCellWidth * static_cast<int>(CodePoints(text)); }

}  // namespace

void RegisterFakeBitmap(std::string_view name, Size size) {
  auto& r = Bitmaps();
  std::lock_guard lock(r.mutex);
  r.sizes[std::string(name)] = size;
}

void UnregisterFakeBitmap(std::string_view name) {
  auto& r = Bitmaps();
  std::lock_guard lock(r.mutex);
  // The transparent comparator of the map lets find take the string_view without building a
  // string.
  auto it = r.sizes.find(name);
  if (it != r.sizes.end()) r.sizes.erase(it);
}

void ResetFakeBitmaps() {
  auto& r = Bitmaps();
  std::lock_guard lock(r.mutex);
  r.Defaults();
}

Size FakeBitmapSize(std::string_view name) {
  auto& r = Bitmaps();
  std::lock_guard lock(r.mutex);
  auto it = r.sizes.find(name);
  // An unknown name gives an empty size, which the bitmap calls turn into a failed draw.
  return it == r.sizes.end() ? Size{} : it->second;
}

std::size_t CodePoints(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
    // letter after a plain one makes three bytes but two code points. The text is not checked for
    // validity.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

RecordingDrawContext::RecordingDrawContext() = default;

// Takes a snapshot of the drawing state, so a record keeps the values in force when it was made.
// Whether a state change shows in its own record depends on calling this before or after the
// member is updated.
DrawCall RecordingDrawContext::Make(DrawOp op) const {
  DrawCall c;
  c.op = op;
  c.textColor = m_textColor;
  c.bkColor = m_bkColor;
  c.bkMode = m_bkMode;
  c.font = m_font;
  c.clipped = m_clipped;
  c.clip = m_clip;
  return c;
}

void RecordingDrawContext::FillSolidRect(const Rect& r, Color c) {
  DrawCall call = Make(DrawOp::FillSolidRect);
  call.rect = r;
  call.color = c;
  m_calls.push_back(std::move(call));
  // As with CDC::FillSolidRect, the fill sets the background colour.
  m_bkColor = c;
}

void RecordingDrawContext::SetTextColor(Color c) {
  DrawCall call = Make(DrawOp::SetTextColor);
  call.color = c;
  m_calls.push_back(std::move(call));
  // The record keeps the old text colour in textColor and the new one in color.
  m_textColor = c;
}

void RecordingDrawContext::SetBkColor(Color c) {
  DrawCall call = Make(DrawOp::SetBkColor);
  call.color = c;
  m_calls.push_back(std::move(call));
  m_bkColor = c;
}

void RecordingDrawContext::SetBkMode(BkMode mode) {
  m_calls.push_back(Make(DrawOp::SetBkMode));
  // Make copied the old mode, so the record is corrected to carry the new one.
  m_calls.back().bkMode = mode;
  m_bkMode = mode;
}

void RecordingDrawContext::SelectFont(const FontDesc& font) {
  // Stored before Make, so the record carries the newly selected font.
  m_font = font;
  m_calls.push_back(Make(DrawOp::SelectFont));
}

Size RecordingDrawContext::GetTextExtent(std::string_view text) {
  return {Measure1(text), kCellHeight};
}

int RecordingDrawContext::GetCharAdvance(char32_t) { return kCellWidth; }

void RecordingDrawContext::TextOut(int x, int y, std::string_view text) {
  DrawCall call = Make(DrawOp::TextOut);
  call.point = {x, y};
  call.text = std::string(text);
  call.shown = call.text;
  call.rect = {x, y, x + Measure1(text), y + kCellHeight};
  m_calls.push_back(std::move(call));
}

int RecordingDrawContext::DrawText(std::string_view text, Rect& r, unsigned format) {
  // The layout gets the same cell height and measuring function as the other text calls, so
  // wrapped text and single runs agree on size.
  TextLayout layout = LayoutText(text, r, format, kCellHeight, Measure1);
  const bool calc = (format & DT_CALCRECT) != 0;
  // The caller's rectangle changes only when measuring, and the bounds recorded below are then the
  // calculated ones.
  if (calc) r = layout.calcRect;
  DrawCall call = Make(calc ? DrawOp::CalcRect : DrawOp::DrawText);
  call.text = std::string(text);
  for (const auto& l : layout.lines) {
    // The address test finds the first line even when it is empty: an empty line followed by "a"
    // is recorded as a newline and "a", keeping the line count visible.
    if (!call.shown.empty() || &l != &layout.lines.front()) call.shown += '\n';
    call.shown += l.text;
  }
  call.format = format;
  call.bounds = r;
  if (!layout.lines.empty()) {
    // Joins the line rectangles into one box, taking the top from the first line. With no lines,
    // rect and point keep their defaults.
    Rect covered = layout.lines.front().rect;
    for (const auto& l : layout.lines) {
      covered.left = std::min(covered.left, l.rect.left);
      covered.right = std::max(covered.right, l.rect.right);
      covered.bottom = std::max(covered.bottom, l.rect.bottom);
    }
    call.rect = covered;
    call.point = {covered.left, covered.top};
  }
  m_calls.push_back(std::move(call));
  return layout.result;
}

void RecordingDrawContext::DrawDisabledText(int x, int y, std::string_view text) {
  DrawCall call = Make(DrawOp::DrawDisabledText);
  call.point = {x, y};
  call.text = std::string(text);
  call.shown = call.text;
  call.rect = {x, y, x + Measure1(text), y + kCellHeight};
  m_calls.push_back(std::move(call));
}

Size RecordingDrawContext::GetBitmapSize(std::string_view name) { return FakeBitmapSize(name); }

bool RecordingDrawContext::DrawBitmap(std::string_view name, int x, int y) {
  const Size s = FakeBitmapSize(name);
  DrawCall call = Make(DrawOp::DrawBitmap);
  call.text = std::string(name);
  call.point = {x, y};
  call.ok = s.cx > 0 && s.cy > 0;
  // A failed draw is still recorded, with an empty rectangle at the requested point, so tests can
  // see the attempt.
  call.rect = call.ok ? Rect{x, y, x + s.cx, y + s.cy} : Rect{x, y, x, y};
  m_calls.push_back(std::move(call));
  return m_calls.back().ok;
}

bool RecordingDrawContext::StretchBitmap(std::string_view name, const Rect& dest) {
  const Size s = FakeBitmapSize(name);
  DrawCall call = Make(DrawOp::StretchBitmap);
  call.text = std::string(name);
  call.rect = dest;
  call.point = {dest.left, dest.top};
  call.ok = s.cx > 0 && s.cy > 0;
  m_calls.push_back(std::move(call));
  return m_calls.back().ok;
}

void RecordingDrawContext::Line(int x1, int y1, int x2, int y2, Color c) {
  DrawCall call = Make(DrawOp::Line);
  call.point = {x1, y1};
  call.point2 = {x2, y2};
  call.color = c;
  m_calls.push_back(std::move(call));
}

void RecordingDrawContext::Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) {
  DrawCall call = Make(DrawOp::Draw3dRect);
  call.rect = r;
  call.color = topLeft;
  call.color2 = bottomRight;
  m_calls.push_back(std::move(call));
  // CDC::Draw3dRect draws with FillSolidRect, which leaves the last colour
  // as the background colour.
  m_bkColor = bottomRight;
}

void RecordingDrawContext::SetClipRect(const Rect& r) {
  // The clip is updated before Make, so this record already carries the new clip, as ClearClip's
  // record already carries none.
  m_clipped = true;
  m_clip = r;
  DrawCall call = Make(DrawOp::SetClipRect);
  call.rect = r;
  m_calls.push_back(std::move(call));
}

void RecordingDrawContext::ClearClip() {
  m_clipped = false;
  m_clip = {};
  m_calls.push_back(Make(DrawOp::ClearClip));
}

std::vector<DrawCall> RecordingDrawContext::CallsOf(DrawOp op) const {
  return Where([op](const DrawCall& c) { return c.op == op; });
}

// Returns copies in call order, which stay valid after further drawing.
std::vector<DrawCall> RecordingDrawContext::Where(
    const std::function<bool(const DrawCall&)>& pred) const {
  std::vector<DrawCall> out;
  for (const auto& c : m_calls) {
    if (pred(c)) out.push_back(c);
  }
  return out;
}

std::vector<DrawCall> RecordingDrawContext::TextRuns() const {
  return Where([](const DrawCall& c) {
    return c.op == DrawOp::TextOut || c.op == DrawOp::DrawText || c.op == DrawOp::DrawDisabledText;
  });
}

std::vector<std::string> RecordingDrawContext::Texts() const {
  std::vector<std::string> out;
  for (const auto& c : TextRuns()) out.push_back(c.text);
  return out;
}

const DrawCall* RecordingDrawContext::FindText(std::string_view text) const {
  for (const auto& c : m_calls) {
    if ((c.op == DrawOp::TextOut || c.op == DrawOp::DrawText || c.op == DrawOp::DrawDisabledText) &&
        c.text == text) {
      // Points into m_calls, so it must not be kept across further drawing, which may move the
      // vector's contents.
      return &c;
    }
  }
  return nullptr;
}

std::size_t RecordingDrawContext::Count(DrawOp op) const {
  std::size_t n = 0;
  for (const auto& c : m_calls) n += c.op == op ? 1 : 0;
  return n;
}

std::optional<Color> RecordingDrawContext::FillColorAt(Point p) const {
  // Walks backwards so the latest paint over the point wins: a fill followed by opaque text over
  // the same point gives the text's background.
  for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
    const DrawCall& c = *it;
    // A call clipped away from the point could not have coloured it, so the search goes on to
    // earlier calls.
    if (c.clipped && !c.clip.Contains(p)) continue;
    if (c.op == DrawOp::FillSolidRect && c.rect.Contains(p)) return c.color;
    const bool text = c.op == DrawOp::TextOut || c.op == DrawOp::DrawText;
    // Transparent text lets the earlier fill show through and is passed over. Glyphs, lines,
    // bitmaps and 3D borders are not considered, so the result is the background colour, not an
    // exact pixel.
    if (text && c.bkMode == BkMode::Opaque && c.rect.Contains(p)) return c.bkColor;
  }
  return std::nullopt;
}

}  // namespace tavro::platform::fake
