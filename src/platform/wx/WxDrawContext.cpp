// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wx/WxDrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#if defined(__WXGTK__)
#include <dlfcn.h>
#endif
#include <unordered_map>

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/dcscreen.h>
#include <wx/fontenum.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/settings.h>

#include "platform/Desktop.h"
#include "platform/TextLayout.h"
#include "platform/Utf8.h"
#include "platform/wx/WxText.h"

namespace tavro::platform::wx {
namespace {

// ---- bitmaps ---------------------------------------------------------------

struct BitmapEntry {
  // Either png with len or path names the source. The bytes are borrowed, so this entry doesn't
  // free them.
  const unsigned char* png = nullptr;
  std::size_t len = 0;
  std::string path;
  // Set at the first attempt, whether or not it succeeds, so an image that fails to load isn't
  // read again on each repaint.
  bool decoded = false;
  wxBitmap bitmap;
};

// A function-local static is built on first call, so registration from another file's static
// initialiser finds a ready table. The transparent comparator std::less<> lets LookupBitmap search
// by string_view without building a string.
std::map<std::string, BitmapEntry, std::less<>>& BitmapTable() {
  static std::map<std::string, BitmapEntry, std::less<>> table;
  return table;
}

// Run from LookupBitmap rather than at registration, because registration may precede wx. The
// FindHandler test keeps a second handler from being added; wxImage takes ownership of the new
// one.
void EnsurePngHandler() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

// ---- fonts -----------------------------------------------------------------

struct FaceRule {
  std::vector<std::string> names;       // asked-for faces (lower case)
  std::vector<std::string> substitutes;  // in order of preference
  wxFontFamily family;
};

const std::vector<FaceRule>& FaceRules() {
  static const std::vector<FaceRule> rules = {
      {{"courier new", "courier", "consolas", "lucida console", "fixedsys", "terminal"},
       {"Liberation Mono", "Cousine", "DejaVu Sans Mono", "Noto Mono", "FreeMono"},
       wxFONTFAMILY_TELETYPE},
      {{"arial", "helvetica", "ms sans serif", "microsoft sans serif", "tahoma", "verdana",
        "segoe ui"},
       {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans", "FreeSans"},
       wxFONTFAMILY_SWISS},
      {{"times new roman", "times", "ms serif"},
       {"Liberation Serif", "Tinos", "DejaVu Serif", "Noto Serif", "FreeSerif"},
       wxFONTFAMILY_ROMAN},
      {{"宋体", "simsun", "新宋体", "nsimsun", "黑体", "simhei", "微软雅黑", "microsoft yahei"},
       {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Sans SC"},
       wxFONTFAMILY_SWISS},
  };
  return rules;
}

// Folds ASCII letters only. UTF-8 bytes of other scripts pass through unchanged, so the Chinese
// names in FaceRules still match byte for byte.
std::string Lower(std::string s) {
  for (auto& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Enumerated once, on first use, and kept in lower case. A font installed while the program runs
// isn't noticed until the next start.
const std::set<std::string>& InstalledFaces() {
  static const std::set<std::string> faces = [] {
    std::set<std::string> out;
    for (const auto& f : wxFontEnumerator::GetFacenames()) out.insert(Lower(FromWx(f)));
    return out;
  }();
  return faces;
}

bool Installed(const std::string& face) { return InstalledFaces().count(Lower(face)) != 0; }

// The face to ask the toolkit for, and the generic family if none is found.
std::pair<std::string, wxFontFamily> Resolve(const std::string& face) {
  const std::string key = Lower(face);
  const FaceRule* rule = nullptr;
  for (const auto& r : FaceRules()) {
    if (std::find(r.names.begin(), r.names.end(), key) != r.names.end()) rule = &r;
  }
  // An installed face wins over its substitutes and keeps the spelling it was asked for. The rule,
  // if there is one, then supplies only the family.
  if (!face.empty() && Installed(face)) return {face, rule ? rule->family : wxFONTFAMILY_DEFAULT};
  if (rule) {
    for (const auto& s : rule->substitutes) {
      if (Installed(s)) return {s, rule->family};
    }
    // An empty face with a real family tells MakeFont to ask by family. With wxFONTFAMILY_DEFAULT
    // it falls back to the GUI font's face instead.
    return {"", rule->family};
  }
  return {"", wxFONTFAMILY_DEFAULT};
}

struct FontKey {
  FontDesc d;
  // Two descriptions that compare equal share one cached font, so a field that MakeFont reads has
  // to be compared here too. Otherwise one description would be given the other's font.
  bool operator<(const FontKey& o) const {
    return std::tie(d.face, d.height, d.width, d.weight, d.italic, d.underline, d.strikeOut) <
           std::tie(o.d.face, o.d.height, o.d.width, o.d.weight, o.d.italic, o.d.underline,
                    o.d.strikeOut);
  }
};

// Measures with the same "0" that DrawText uses for its line height, so a font fitted here gives
// lines of the fitted height. The 1 x 1 bitmap is there because a memory DC needs one selected.
int CellHeight(const wxFont& f) {
  wxBitmap bmp(1, 1);
  wxMemoryDC dc(bmp);
  dc.SetFont(f);
  return dc.GetTextExtent(wxS("0")).y;
}

// Starts from the GUI font's point size, which stays in force when desc.height is 0. A weight of 0
// or less likewise leaves the weight wx chose.
wxFont MakeFont(const FontDesc& desc) {
  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  auto [face, family] = Resolve(desc.face);
  wxFontInfo info(gui.GetFractionalPointSize());
  if (!face.empty()) {
    info.FaceName(ToWx(face));
  } else if (family != wxFONTFAMILY_DEFAULT) {
    info.Family(family);
  } else {
    info.FaceName(gui.GetFaceName());
  }
  info.Italic(desc.italic).Underlined(desc.underline).Strikethrough(desc.strikeOut);
  wxFont font(info);
  if (desc.weight > 0) font.SetNumericWeight(std::clamp(desc.weight, 1, 1000));
  const double dpi = FontDpi();
  if (desc.height < 0) {
    // One point is 1/72 inch: at 96 dpi a height of -16 becomes 16 * 72 / 96 = 12 points.
    font.SetFractionalPointSize(-desc.height * 72.0 / dpi);
  } else if (desc.height > 0) {
    // A cell height: the largest quarter point whose cell fits it.
    double pt = desc.height * 72.0 / dpi;
    font.SetFractionalPointSize(pt);
    // The first guess treats the cell height as an em height, which is usually too large, so the
    // size walks down. A height of 16 at 96 dpi tries 12, 11.75, 11.5 and so on. Eighty steps
    // bound the walk to 20 points, so a very large font may stop before it fits.
    for (int i = 0; i < 80 && pt > 1.0 && CellHeight(font) > desc.height; ++i) {
      pt -= 0.25;
      font.SetFractionalPointSize(pt);
    }
  }
  return font;
}

// Horizontal runs of a Bresenham line from (x1, y1) to (x2, y2), the end
// point left out as the platform's line drawing does.
template <typename Plot>
void LinePixels(int x1, int y1, int x2, int y2, Plot plot) {
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // err holds the scaled distance from the ideal line, with dy kept negative. From (0, 0) to (5,
  // 2), dx = 5, dy = -2 and err starts at 3; the plotted points are (0,0), (1,0), (2,1), (3,1) and
  // (4,2), and (5,2) is left out.
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    plot(x, y);
    // Both tests below use this one value taken before either step, so a single pass can move in x
    // and y together, which gives the diagonal steps.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace

void RegisterBitmapResource(const std::string& name, const unsigned char* png, std::size_t len) {
  BitmapEntry e;
  e.png = png;
  e.len = len;
  // Registering a name again replaces the whole entry, including decoded, so the next lookup loads
  // the new source.
  BitmapTable()[name] = std::move(e);
}

void RegisterBitmapFile(const std::string& name, const std::string& path) {
  BitmapEntry e;
  e.path = path;
  BitmapTable()[name] = std::move(e);
}

// Returns a reference into the table. Map nodes don't move when other names are added, but
// registering the same name again or ReleaseDrawingCaches changes the bitmap behind it.
const wxBitmap& LookupBitmap(std::string_view name) {
  static const wxBitmap none;
  auto& table = BitmapTable();
  auto it = table.find(name);
  if (it == table.end()) return none;
  BitmapEntry& e = it->second;
  if (!e.decoded) {
    e.decoded = true;
    EnsurePngHandler();
    wxLogNull quiet;  // a broken resource reports 0 x 0, not a log box
    wxImage image;
    if (e.png && e.len > 0) {
      wxMemoryInputStream in(e.png, e.len);
      image.LoadFile(in, wxBITMAP_TYPE_PNG);
    } else if (!e.path.empty()) {
      // The format is detected from the file's content among the registered handlers, and only the
      // PNG one is ensured here.
      image.LoadFile(ToWx(e.path), wxBITMAP_TYPE_ANY);
    }
    if (image.IsOk()) e.bitmap = wxBitmap(image);
  }
  return e.bitmap;
}

// Worked out once and kept, so a change of resolution or text scaling during the run doesn't alter
// the result. MakeFont divides by it, so it has to be positive.
int FontDpi() {
  // The resolution that turns the toolkit's point sizes into the window's
  // (logical) pixels, so that a font given by pixel height keeps that height
  // and one given in points grows with the desktop's text scaling. Under
  // GDK_SCALE=2 the screen reports twice the resolution while a 12-pixel
  // font is still 12 of the window's pixels (drawn with 24 real ones);
  // under GDK_DPI_SCALE=1.5 the screen says 96 while points are rendered at
  // 144 per inch.
  static const int dpi = [] {
#if defined(__WXGTK__)
    // GTK is loaded by the toolkit already; no development headers needed.
    using Screen = void* (*)();
    using Resolution = double (*)(void*);
    // Looked up by name at run time, so a missing symbol gives null and the code falls through to
    // the wx calculation below.
    auto screen = reinterpret_cast<Screen>(::dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
    auto resolution = reinterpret_cast<Resolution>(::dlsym(RTLD_DEFAULT, "gdk_screen_get_resolution"));
    if (screen && resolution)
      if (void* s = screen()) {
        const double r = resolution(s);
        if (r > 0) return static_cast<int>(std::lround(r));
      }
#endif
    const wxSize ppi = wxScreenDC().GetPPI();
    const double scale = wxDisplay(0u).GetScaleFactor();
    // Takes the scale factor out of the screen's resolution: 192 per inch at a factor of 2 gives
    // 96 logical pixels.
    const int logical = static_cast<int>(std::lround(ppi.y / (scale > 0 ? scale : 1.0)));
    return logical > 0 ? logical : 96;
  }();
  return dpi;
}

wxFont FontOfCharHeight(const std::string& face, int pixels, bool italic, bool underline) {
#if defined(__WXMSW__)
  // The platform makes fonts by pixel height itself.
  return wxFont(wxFontInfo(wxSize(0, pixels)).FaceName(ToWx(face)).Italic(italic).Underlined(underline));
#else
  // wx's own search steps through every size from its first guess; walked
  // from an estimate (about 0.6 point per pixel) two or three sizes of the
  // face are loaded instead of five or six. Bounded, should a face report
  // no height at all.
  wxFont font(wxFontInfo(std::max(1, pixels * 3 / 5)).FaceName(ToWx(face)).Italic(italic).Underlined(underline));
  wxScreenDC dc;
  // Changes the shared font as it measures, so font holds the last size tried, not necessarily the
  // one that fits.
  const auto fits = [&](int points) {
    font.SetPointSize(points);
    dc.SetFont(font);
    return dc.GetCharHeight() <= pixels;
  };
  int points = font.GetPointSize();
  while (points > 1 && !fits(points)) --points;
  // Climbs until the next size is too tall. If the loop above had to step down, the first test
  // here fails at once, since that size was just rejected.
  for (int step = 0; step < 1000 && fits(points + 1); ++step) ++points;
  // The last probe left the font one size too large, so the chosen size is set again.
  font.SetPointSize(points);
  return font;
#endif
}

std::string ResolveFace(const std::string& face) {
  auto [resolved, family] = Resolve(face);
  if (!resolved.empty()) return resolved;
  // No rule or substitute gave an installed name, so build the font and report the face it
  // carries.
  return FromWx(FontFor(FontDesc{face}).GetFaceName());
}

DeviceScale DeviceScaleOf(const wxWindow* window) {
  if (!window) return {};
  const double content = window->GetContentScaleFactor();
  const double f = window->GetDPIScaleFactor() / (content > 0 ? content : 1.0);
  return {f > 0 ? f : 1.0};
}

static std::map<FontKey, wxFont>& FontCache() {
  static std::map<FontKey, wxFont> cache;
  return cache;
}

// The returned reference stays valid until ReleaseDrawingCaches, since map nodes don't move on
// insertion. SelectFont and the run caches rely on this: they identify a font by its address.
const wxFont& FontFor(const FontDesc& desc) {
  auto& cache = FontCache();
  auto it = cache.find(FontKey{desc});
  if (it == cache.end()) it = cache.emplace(FontKey{desc}, MakeFont(desc)).first;
  return it->second;
}

namespace {

// Text measured and opaque runs rendered once per font, colours and text:
// the controls repaint the same few strings over and over, and each toolkit
// text call lays the text out anew. Bounded: cleared when full.
struct RunKey {
  // Compared by address, which stands for one description as long as FontCache holds the font.
  const wxFont* font;
  Color fg, bg;
  std::string text;
  bool operator==(const RunKey& o) const {
    return font == o.font && fg == o.fg && bg == o.bg && text == o.text;
  }
};
struct RunKeyHash {
  // Equality decides a match, so a collision costs time but can't return the wrong run. A field
  // added to operator== may be left out here, but one used here must also be compared there.
  std::size_t operator()(const RunKey& k) const {
    std::size_t h = std::hash<std::string>()(k.text);
    h ^= std::hash<const void*>()(k.font) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= (static_cast<std::size_t>(k.fg) << 24) ^ k.bg;
    return h;
  }
};
constexpr std::size_t kMaxCachedRuns = 1024;
// Counted in UTF-8 bytes, not characters. Longer opaque runs are drawn directly by DrawRun.
constexpr std::size_t kMaxCachedRunBytes = 64;
constexpr std::size_t kMaxCachedExtents = 8192;

std::unordered_map<RunKey, wxBitmap, RunKeyHash>& RunCache() {
  static std::unordered_map<RunKey, wxBitmap, RunKeyHash> cache;
  return cache;
}
std::unordered_map<RunKey, wxSize, RunKeyHash>& ExtentCache() {
  static std::unordered_map<RunKey, wxSize, RunKeyHash> cache;
  return cache;
}

// The font at scale times its logical size, for text measured and drawn in
// device pixels. By its point size: wxMSW's memory DC makes every font it is
// given for 96 dpi (times its bitmap's scale factor, 1 here).
std::map<std::pair<const wxFont*, double>, wxFont>& ScaledFonts() {
  static std::map<std::pair<const wxFont*, double>, wxFont> cache;
  return cache;
}
const wxFont& DeviceFont(const wxFont& font, double scale) {
  auto& cache = ScaledFonts();
  auto it = cache.find({&font, scale});
  if (it == cache.end()) {
    wxFont f = font;
    f.SetFractionalPointSize(font.GetFractionalPointSize() * scale);
    it = cache.emplace(std::make_pair(&font, scale), f).first;
  }
  return it->second;
}

}  // namespace

WxDrawContext::WxDrawContext(wxDC& dc, double scale) : m_dc(&dc), m_scale{scale > 0 ? scale : 1.0} { Init(); }

WxDrawContext::WxDrawContext(std::unique_ptr<wxDC> dc, double scale)
    : m_owned(std::move(dc)), m_dc(m_owned.get()), m_scale{scale > 0 ? scale : 1.0} {
  Init();
}

void WxDrawContext::Init() {
  m_dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  SelectFont(CurrentDesktop().GuiFont());
}

WxDrawContext::~WxDrawContext() {
  if (m_clipped) m_dc->DestroyClippingRegion();
}

void WxDrawContext::Fill(int x, int y, int w, int h, const wxColour& c) {
  if (w <= 0 || h <= 0) return;
  m_dc->SetPen(*wxTRANSPARENT_PEN);
  m_dc->SetBrush(wxBrush(c));
  m_dc->DrawRectangle(m_scale.ToDevice(x), m_scale.ToDevice(y), m_scale.ToDevice(x + w) - m_scale.ToDevice(x), m_scale.ToDevice(y + h) - m_scale.ToDevice(y));
}

void WxDrawContext::FillSolidRect(const Rect& r, Color c) {
  Fill(r.left, r.top, r.Width(), r.Height(), ToWxColour(c));
  m_bkColor = c;  // as CDC::FillSolidRect leaves it
}

void WxDrawContext::SetTextColor(Color c) { m_textColor = c; }
void WxDrawContext::SetBkColor(Color c) { m_bkColor = c; }
void WxDrawContext::SetBkMode(BkMode mode) { m_bkMode = mode; }

void WxDrawContext::SelectFont(const FontDesc& font) {
  const wxFont& f = m_scale.IsIdentity() ? FontFor(font) : DeviceFont(FontFor(font), m_scale.factor);
  if (&f == m_font) return;
  m_font = &f;
  m_dc->SetFont(f);
}

wxSize WxDrawContext::Extent(std::string_view utf8) {
  RunKey key{m_font, 0, 0, std::string(utf8)};
  auto& cache = ExtentCache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  wxCoord w = 0, h = 0;
  m_dc->GetTextExtent(ToWx(utf8), &w, &h);
  if (!m_scale.IsIdentity()) {
    // Proportional text is drawn whole and its logical extent must cover
    // it; fixed-pitch text goes character by character at the nearest.
    w = static_cast<wxCoord>(m_font->IsFixedWidth() ? std::lround(w / m_scale.factor) : std::ceil(w / m_scale.factor));
    h = static_cast<wxCoord>(std::lround(h / m_scale.factor));
  }
  if (cache.size() >= kMaxCachedExtents) cache.clear();
  cache.emplace(std::move(key), wxSize(w, h));
  return {w, h};
}

Size WxDrawContext::GetTextExtent(std::string_view text) {
  // Empty text measures 0 wide but still one line high, taken from "0", so callers can lay out a
  // blank line.
  const wxSize s = Extent(text.empty() ? std::string_view("0") : text);
  return {text.empty() ? 0 : s.x, s.y};
}

int WxDrawContext::GetCharAdvance(char32_t ch) {
  if (!m_scale.IsIdentity()) return Extent(FromWx(wxString(wxUniChar(static_cast<unsigned>(ch))))).x;
  wxCoord w = 0, h = 0;
  m_dc->GetTextExtent(wxString(wxUniChar(static_cast<unsigned>(ch))), &w, &h);
  return w;
}

void WxDrawContext::DrawRun(int x, int y, std::string_view utf8, Color fg, bool opaque) {
  if (utf8.empty()) return;
  if (opaque && utf8.size() <= kMaxCachedRunBytes && m_scale.IsIdentity()) {
    RunKey key{m_font, fg, m_bkColor, std::string(utf8)};
    auto& cache = RunCache();
    auto it = cache.find(key);
    if (it == cache.end()) {
      const wxSize s = Extent(utf8);
      wxBitmap run(std::max(s.x, 1), std::max(s.y, 1), 24);
      {
        wxMemoryDC mdc(run);
        mdc.SetBackground(wxBrush(ToWxColour(m_bkColor)));
        mdc.Clear();
        mdc.SetFont(*m_font);
        mdc.SetTextForeground(ToWxColour(fg));
        mdc.DrawText(ToWx(utf8), 0, 0);
      }
      if (cache.size() >= kMaxCachedRuns) cache.clear();
      it = cache.emplace(std::move(key), std::move(run)).first;
    }
    m_dc->DrawBitmap(it->second, x, y, false);
    return;
  }
  if (!m_scale.IsIdentity()) {
    if (opaque) {
      const wxSize whole = Extent(utf8);
      Fill(x, y, whole.x, whole.y, ToWxColour(m_bkColor));
    }
    m_dc->SetTextForeground(ToWxColour(fg));
    if (!m_font->IsFixedWidth()) {
      m_dc->DrawText(ToWx(utf8), m_scale.ToDevice(x), m_scale.ToDevice(y));
      return;
    }
    // A fixed-pitch glyph is as wide as the device font makes it (11
    // pixels), not its logical width scaled (7 x 1.5): a whole run would
    // drift off the columns laid out in logical units. Each character goes
    // to its own logical place.
    for (std::size_t i = 0; i < utf8.size();) {
      const std::size_t n = std::max<std::size_t>(Utf8SequenceAt(utf8, i), 1);
      const std::string_view ch = utf8.substr(i, n);
      m_dc->DrawText(ToWx(ch), m_scale.ToDevice(x), m_scale.ToDevice(y));
      x += Extent(ch).x;
      i += n;
    }
    return;
  }
  if (opaque) {
    const wxSize s = Extent(utf8);
    Fill(x, y, s.x, s.y, ToWxColour(m_bkColor));
  }
  m_dc->SetTextForeground(ToWxColour(fg));
  m_dc->DrawText(ToWx(utf8), x, y);
}

void WxDrawContext::TextOut(int x, int y, std::string_view text) {
  DrawRun(x, y, text, m_textColor, m_bkMode == BkMode::Opaque);
}

int WxDrawContext::DrawText(std::string_view text, Rect& r, unsigned format) {
  const int lineHeight = GetTextExtent("0").cy;
  TextLayout layout = LayoutText(text, r, format, lineHeight,
                                 [this](std::string_view s) { return static_cast<int>(Extent(s).x); });
  if (format & DT_CALCRECT) {
    r = layout.calcRect;
    return layout.result;
  }
  bool overflow = false;
  for (const auto& l : layout.lines) {
    overflow = overflow || l.rect.left < r.left || l.rect.right > r.right || l.rect.top < r.top ||
               l.rect.bottom > r.bottom;
  }
  const bool clip = overflow && !(format & DT_NOCLIP);
  if (clip) {
    Rect c = r;
    if (m_clipped) {
      c = {std::max(c.left, m_clip.left), std::max(c.top, m_clip.top),
           std::min(c.right, m_clip.right), std::min(c.bottom, m_clip.bottom)};
    }
    m_dc->DestroyClippingRegion();
    Clip(c);
  }
  for (const auto& l : layout.lines) {
    DrawRun(l.rect.left, l.rect.top, l.text, m_textColor, m_bkMode == BkMode::Opaque);
  }
  if (clip) {
    m_dc->DestroyClippingRegion();
    if (m_clipped) Clip(m_clip);
  }
  return layout.result;
}

void WxDrawContext::DrawDisabledText(int x, int y, std::string_view text) {
  // Embossed: a highlight copy one pixel down and right, the shadow on top.
  Desktop& d = CurrentDesktop();
  // Passes opaque as false whatever m_bkMode says; an opaque second run would paint over the
  // highlight.
  DrawRun(x + 1, y + 1, text, d.SystemColor(SysColor::BtnHighlight), false);
  DrawRun(x, y, text, d.SystemColor(SysColor::BtnShadow), false);
}

void ReleaseDrawingCaches() {
  ScaledFonts().clear();
  RunCache().clear();
  ExtentCache().clear();
  FontCache().clear();
  for (auto& [name, entry] : BitmapTable()) {
    entry.bitmap = wxBitmap();
    entry.decoded = false;
  }
}

Size WxDrawContext::GetBitmapSize(std::string_view name) {
  const wxBitmap& b = LookupBitmap(name);
  return b.IsOk() ? Size{b.GetWidth(), b.GetHeight()} : Size{};
}

void WxDrawContext::Clip(const Rect& r) {
  const int l = m_scale.ToDevice(r.left), t = m_scale.ToDevice(r.top);
  m_dc->SetClippingRegion(l, t, std::max(0, m_scale.ToDevice(r.right) - l), std::max(0, m_scale.ToDevice(r.bottom) - t));
}

bool WxDrawContext::DrawBitmap(std::string_view name, int x, int y) {
  const wxBitmap& b = LookupBitmap(name);
  if (!b.IsOk()) return false;
  if (!m_scale.IsIdentity()) return StretchBitmap(name, {x, y, x + b.GetWidth(), y + b.GetHeight()});
  m_dc->DrawBitmap(b, x, y, false);
  return true;
}

bool WxDrawContext::StretchBitmap(std::string_view name, const Rect& logical) {
  const wxBitmap& b = LookupBitmap(name);
  if (!b.IsOk()) return false;
  if (logical.IsEmpty()) return true;
  const Rect dest = m_scale.ToDevice(logical);
  if (dest.Width() == b.GetWidth() && dest.Height() == b.GetHeight()) {
    m_dc->DrawBitmap(b, dest.left, dest.top, false);
    return true;
  }
  wxMemoryDC src;
  src.SelectObjectAsSource(b);
  m_dc->StretchBlit(dest.left, dest.top, dest.Width(), dest.Height(), &src, 0, 0, b.GetWidth(),
                    b.GetHeight());
  return true;
}

void WxDrawContext::Line(int x1, int y1, int x2, int y2, Color c) {
  // Exact pixels whatever the toolkit's anti-aliasing: straight lines are
  // fills, slanted ones runs of a Bresenham line.
  const wxColour col = ToWxColour(c);
  if (y1 == y2) {
    // The end point is left out in both directions. From x 4 to 10 it fills 4 to 9; from 10 to 4
    // it starts at 5 and fills 5 to 10.
    Fill(x1 < x2 ? x1 : x2 + 1, y1, std::abs(x2 - x1), 1, col);
    return;
  }
  if (x1 == x2) {
    Fill(x1, y1 < y2 ? y1 : y2 + 1, 1, std::abs(y2 - y1), col);
    return;
  }
  int runX = 0, runY = 0, runLen = 0;
  // Joins neighbouring pixels of a row into one fill, growing right in the first test and left in
  // the second. The line from (0, 0) to (5, 2) takes three fills, of 2, 2 and 1 pixels, instead of
  // five.
  LinePixels(x1, y1, x2, y2, [&](int x, int y) {
    if (runLen > 0 && y == runY && x == runX + runLen) {
      ++runLen;
      return;
    }
    if (runLen > 0 && y == runY && x == runX - 1) {
      runX = x;
      ++runLen;
      return;
    }
    if (runLen > 0) Fill(runX, runY, runLen, 1, col);
    runX = x;
    runY = y;
    runLen = 1;
  });
  // The callback fills a run only when the next one starts, so the last run is still pending here.
  if (runLen > 0) Fill(runX, runY, runLen, 1, col);
}

void WxDrawContext::Draw3dRect(const Rect& r, Color topLeft, Color bottomRight) {
  // The edges CDC::Draw3dRect fills.
  const int x = r.left, y = r.top, cx = r.Width(), cy = r.Height();
  const wxColour tl = ToWxColour(topLeft), br = ToWxColour(bottomRight);
  Fill(x, y, cx - 1, 1, tl);
  Fill(x, y, 1, cy - 1, tl);
  // The right and bottom edges run full length over the corners. In a 10 x 5 rectangle the top
  // covers columns 0 to 8 and the right edge column 9, so the top-right and bottom-left corners
  // take bottomRight.
  Fill(x + cx - 1, y, 1, cy, br);
  Fill(x, y + cy - 1, cx, 1, br);
  m_bkColor = bottomRight;
}

void WxDrawContext::SetClipRect(const Rect& r) {
  m_dc->DestroyClippingRegion();
  Clip(r);
  m_clipped = true;
  m_clip = r;
}

void WxDrawContext::ClearClip() {
  m_dc->DestroyClippingRegion();
  m_clipped = false;
  m_clip = {};
}

}  // namespace tavro::platform::wx
