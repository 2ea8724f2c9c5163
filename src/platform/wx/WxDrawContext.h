// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DrawContext over a wxDC. Fonts come from a process-wide cache keyed by
// their description; bitmaps from a registry of named resources, decoded
// on first use. Use on the user-interface thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/window.h>

#include "platform/DeviceScale.h"
#include "platform/DrawContext.h"

namespace tavro::platform::wx {

// Bitmap resources by name. Registration may happen before wx starts; the
// data is decoded when first drawn. The PNG bytes must outlive the program
// (resource data compiled in). A bitmap that fails to load draws nothing and
// measures 0 x 0.
void RegisterBitmapResource(const std::string& name, const unsigned char* png, std::size_t len);
void RegisterBitmapFile(const std::string& name, const std::string& path);
// The decoded bitmap; an invalid wxBitmap when missing or undecodable.
const wxBitmap& LookupBitmap(std::string_view name);

// The wx font for a description: a negative height is the character (em)
// height in pixels, a positive one the cell height; faces that are missing
// fall back to a metric-compatible or generic face of the same kind.
const wxFont& FontFor(const FontDesc& desc);
// The face FontFor actually uses for a face name (UTF-8).
std::string ResolveFace(const std::string& face);
// Pixels per logical inch the fonts are sized with.
int FontDpi();
// The face (UTF-8) at the largest whole point size whose characters are no
// taller than pixels, as wx's own pixel-size search picks it, with as few
// sizes of the face loaded as can be.
wxFont FontOfCharHeight(const std::string& face, int pixels, bool italic, bool underline);
// A window's device pixels per logical unit: 1 where the toolkit gives
// logical pixels itself (GTK, at any GDK_SCALE), the resolution over 96 dpi
// where it works in the screen's own (wxMSW).
DeviceScale DeviceScaleOf(const wxWindow* window);
// Drops the cached fonts, text runs and decoded bitmaps; call before wx
// shuts down so no toolkit object outlives it.
void ReleaseDrawingCaches();

// scale: the DC's pixels per logical unit (DeviceScaleOf the window). The
// caller draws and measures in logical units; the context puts them on the
// DC's pixels itself, text with the font at its device size (a DC's own
// scaling renders glyphs wider than the extents it reports, and not alike
// under every GDI).
class WxDrawContext : public DrawContext {
 public:
  explicit WxDrawContext(wxDC& dc, double scale = 1.0);
  // Owns its DC (a measuring context).
  explicit WxDrawContext(std::unique_ptr<wxDC> dc, double scale = 1.0);
  ~WxDrawContext() override;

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

  wxDC& Dc() { return *m_dc; }

 private:
  void Fill(int x, int y, int w, int h, const wxColour& c);
  void DrawRun(int x, int y, std::string_view utf8, Color fg, bool opaque);
  wxSize Extent(std::string_view utf8);
  void Init();
  void Clip(const Rect& logical);

  std::unique_ptr<wxDC> m_owned;
  wxDC* m_dc;
  const wxFont* m_font = nullptr;
  DeviceScale m_scale;  // logical units to the DC's pixels
  Color m_textColor = 0;
  Color m_bkColor = 0xFFFFFF;
  BkMode m_bkMode = BkMode::Opaque;
  bool m_clipped = false;
  Rect m_clip;
};

}  // namespace tavro::platform::wx
