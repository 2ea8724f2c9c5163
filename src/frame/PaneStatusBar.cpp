// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/PaneStatusBar.h"

#include <algorithm>

#include "platform/Desktop.h"
#include "res/Resources.h"

namespace tavro::frame {

using platform::Color;
using platform::CurrentDesktop;
using platform::DrawContext;
using platform::Point;
using platform::Rect;
using platform::SysColor;

namespace {

// Repeats draw(pos) from start while pos <= end (or < end), stepping by step.
// A step below 1 draws once instead of looping for ever.
template <typename Draw>
void Repeat(int start, int end, int step, bool inclusive, Draw draw) {
  // From 0 to 80 in steps of 40, the inclusive form draws at 0, 40 and 80, the other at 0 and 40.
  for (int pos = start; inclusive ? pos <= end : pos < end; pos += step) {
    draw(pos);
    if (step < 1) break;
  }
}

}  // namespace

CPaneStatusBar::CPaneStatusBar() = default;

CPaneStatusBar::~CPaneStatusBar() {
  // Panes (and their progress controls, children of this bar's window) go
  // while the bar is still whole.
  m_panes.clear();
}

// The window is stored first because SetIndicators measures the texts with it. False also comes
// back when just one indicator has no text, and the window and panes stay set in that case.
bool CPaneStatusBar::CreateBar(platform::Window* barWindow, IndicatorText texts,
                               const unsigned* ids, int count, unsigned firstPaneStyle) {
  m_pWnd = barWindow;
  m_texts = std::move(texts);
  if (!m_pWnd || !SetIndicators(ids, count)) {
    CurrentDesktop().ShowMessageBox(res::Tr(res::TEXT_STATUSBAR_FAILED), std::string(res::TEXT_APP_NAME), platform::box::Ok);
    return false;
  }
  // Must follow SetIndicators, which builds the pane infos anew and would discard the style.
  ChangePaneStyle(0, firstPaneStyle);
  return true;
}

// Fills m_info alone. A count below 0, or ids missing for a positive count, leaves it empty.
bool CPaneStatusBar::BaseSetIndicators(const unsigned* ids, int count) {
  m_info.clear();
  if (count < 0 || (count > 0 && !ids)) return false;
  bool ok = true;
  // Without a window or a measuring context the texts are still stored, but the widths keep their
  // default.
  std::unique_ptr<DrawContext> measure = m_pWnd ? m_pWnd->MeasuringContext() : nullptr;
  if (measure) measure->SelectFont(CurrentDesktop().GuiFont());
  for (int i = 0; i < count; ++i) {
    StatusPaneInfo info;
    info.id = ids[i];
    // With no text function each id counts as having no text.
    std::optional<std::string> text = m_texts ? m_texts(ids[i]) : std::nullopt;
    if (!text) {
      ok = false;
    } else {
      info.text = *text;
      if (measure) info.width = measure->GetTextExtent(info.text).cx;
    }
    // Added even when the text is missing, so that the pane index still matches the position in
    // ids.
    m_info.push_back(std::move(info));
  }
  if (m_pWnd) m_pWnd->Invalidate(false);
  return ok;
}

bool CPaneStatusBar::SetIndicators(const unsigned* ids, int count) {
  const bool result = BaseSetIndicators(ids, count);
  const CStatusPane fresh;
  m_panes.resize(static_cast<std::size_t>(std::max(count, 0)));
  for (CStatusPane& pane : m_panes) {
    pane = fresh;
    pane.m_pBar = this;
  }
  UpdateTimer();
  return result;
}

// An index out of range throws std::out_of_range. A negative one becomes a huge unsigned value and
// throws too.
CStatusPane& CPaneStatusBar::GetPane(int index) { return m_panes.at(static_cast<std::size_t>(index)); }

bool CPaneStatusBar::GetPaneInfo(int index, StatusPaneInfo& info) const {
  if (index < 0 || index >= static_cast<int>(m_info.size())) return false;
  info = m_info[static_cast<std::size_t>(index)];
  return true;
}

void CPaneStatusBar::SetPaneInfo(int index, unsigned id, unsigned style, int width) {
  if (index < 0 || index >= static_cast<int>(m_info.size())) return;
  StatusPaneInfo& info = m_info[static_cast<std::size_t>(index)];
  const bool changed = info.id != id || info.style != style || info.width != width;
  info.id = id;
  info.style = style;
  info.width = width;
  if (!changed) return;
  PlaceProgress();
  InvalidateBar();
}

// Returns the earlier style: info is a copy taken before the change. An invalid index gives 0,
// which can't be told from an earlier style of 0.
unsigned CPaneStatusBar::ChangePaneStyle(int index, unsigned style) {
  StatusPaneInfo info;
  if (!GetPaneInfo(index, info)) return 0;
  SetPaneInfo(index, info.id, style, info.width);
  return info.style;
}

int CPaneStatusBar::ChangePaneWidth(int index, int width) {
  StatusPaneInfo info;
  if (!GetPaneInfo(index, info)) return 0;
  SetPaneInfo(index, info.id, info.style, width);
  return info.width;
}

unsigned CPaneStatusBar::GetPaneStyle(int index) const {
  StatusPaneInfo info;
  return GetPaneInfo(index, info) ? info.style : 0;
}

std::string CPaneStatusBar::GetPaneText(int index) const {
  StatusPaneInfo info;
  return GetPaneInfo(index, info) ? info.text : std::string();
}

// Places the panes from left to right. They are never shrunk, so in a narrow window the last ones
// run past the right edge.
std::vector<Rect> CPaneStatusBar::Layout() {
  std::vector<Rect> rects(m_info.size());
  if (!m_pWnd) return rects;
  const Rect client = m_pWnd->GetClientRect();
  // A maximised parent has no size grip, and its space goes to the panes. Without the callback the
  // parent counts as not maximised.
  const bool grip = !(m_isParentZoomed && m_isParentZoomed());
  int used = 0;
  for (const StatusPaneInfo& info : m_info) used += std::max(info.width, 0) + kPaneExtra;
  if (!m_info.empty()) used += kPaneGap * static_cast<int>(m_info.size() - 1);
  // If panes, gaps and grip take 300 of a client width of 400, the first stretch pane grows by
  // 100. The max keeps a window that is too narrow from giving a negative extra.
  const int extra = std::max(0, client.Width() - (grip ? kSizeGripSpace : 0) - used);
  // The first stretch pane takes all the room left over.
  bool stretched = false;
  int x = client.left;
  for (std::size_t i = 0; i < m_info.size(); ++i) {
    int w = std::max(m_info[i].width, 0) + kPaneExtra;
    if (!stretched && (m_info[i].style & SBPS_STRETCH)) {
      w += extra;
      stretched = true;
    }
    rects[i] = Rect{x, client.top + kPaneTop, x + w, client.bottom};
    x += w + kPaneGap;
  }
  return rects;
}

// Computes the whole layout anew, so the result follows the current window size and pane widths.
// An invalid index gives an empty rectangle.
Rect CPaneStatusBar::GetItemRect(int index) {
  std::vector<Rect> rects = Layout();
  if (index < 0 || index >= static_cast<int>(rects.size())) return Rect{};
  return rects[static_cast<std::size_t>(index)];
}

void CPaneStatusBar::InvalidateBar() {
  if (m_pWnd) m_pWnd->Invalidate(false);
}

void CPaneStatusBar::OnSize(int, int) {
  PlaceProgress();
  UpdateTimer();  // retries a timer that could not be started
}

void CPaneStatusBar::OnPaneStyleChanged() {
  PlaceProgress();
  UpdateTimer();
}

void CPaneStatusBar::PlaceProgress() {
  if (!m_pWnd) return;
  const std::vector<Rect> rects = Layout();
  for (std::size_t i = 0; i < m_panes.size() && i < rects.size(); ++i) {
    // The control covers the pane's whole rectangle, border included.
    platform::ProgressControl* progress = m_panes[i].m_pProgress.get();
    if (progress && progress->GetRect() != rects[i]) progress->Move(rects[i]);
  }
}

void CPaneStatusBar::UpdateTimer() {
  const bool animated = std::any_of(m_panes.begin(), m_panes.end(), [](const CStatusPane& pane) {
    return (pane.m_dwStyle & SPS_ANIMATE_MASK) != 0;
  });
  if (animated && m_pWnd) {
    if (m_nTimerID == 0)
      m_nTimerID = m_pWnd->StartTimer(kStatusBarTimerId, kStatusBarTimerMs) ? kStatusBarTimerId : 0;
  } else {
    if (m_nTimerID != 0 && m_pWnd) m_pWnd->StopTimer(m_nTimerID);
    m_nTimerID = 0;
  }
}

std::string CPaneStatusBar::TextToDraw(int index, const CStatusPane& pane) const {
  std::string text = pane.GetText(PaneEnabled(index));
  return text.empty() ? GetPaneText(index) : text;
}

void CPaneStatusBar::AdvanceScrolling() {
  if (!m_pWnd) return;
  const std::vector<Rect> rects = Layout();
  std::unique_ptr<DrawContext> measure;
  for (std::size_t i = 0; i < m_panes.size() && i < rects.size(); ++i) {
    const int index = static_cast<int>(i);
    CStatusPane& pane = m_panes[i];
    const std::uint32_t style = pane.m_dwStyle;
    const bool hscroll = style & SPS_HSCROLL;
    const bool vscroll = style & SPS_VSCROLL;
    if (!hscroll && !vscroll) continue;
    const bool tile = style & SPS_TILE;
    // The extent the paint steps by: the text as drawn (with the tile's two
    // spaces) in the pane's font, or the bitmap. A pane that draws nothing
    // does not move.
    platform::Size ext;
    const unsigned kind = style & SPS_KIND_MASK;
    if (kind != SPS_TEXT && kind != SPS_TEXT2 && kind != SPS_BITMAP) continue;
    if (!measure) measure = m_pWnd->MeasuringContext();
    if (!measure) return;
    if (kind == SPS_BITMAP) {
      const std::string name = pane.GetText(PaneEnabled(index));
      if (name.empty()) continue;
      ext = measure->GetBitmapSize(name);
      if (ext.cx < 1 || ext.cy < 1) continue;
    } else {
      std::string text = TextToDraw(index, pane);
      if (text.empty()) continue;
      if (tile) text += "  ";
      measure->SelectFont(pane.m_logFont);
      ext = measure->GetTextExtent(text);
    }
    const Rect& outer = rects[i];
    Rect r{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    // Tiles run 1..extent and start again; a single copy leaves the pane
    // and comes back in from its far edge.
    if (hscroll) pane.AdvanceScrollX(r, ext.cx, tile ? 1 : r.left - r.right);
    if (vscroll) pane.AdvanceScrollY(r, ext.cy, tile ? 1 : r.top - r.bottom);
  }
}

void CPaneStatusBar::OnPaint(DrawContext& dc) {
  if (!m_pWnd) return;
  platform::Desktop& desktop = CurrentDesktop();
  const Rect client = m_pWnd->GetClientRect();
  const Color light = desktop.SystemColor(SysColor::BtnHighlight);
  const Color dark = desktop.SystemColor(SysColor::BtnShadow);
  dc.FillSolidRect(client, desktop.SystemColor(SysColor::BtnFace));

  const std::vector<Rect> rects = Layout();
  for (std::size_t i = 0; i < m_panes.size(); ++i) {
    const int index = static_cast<int>(i);
    const CStatusPane& pane = m_panes[i];
    Rect r = i < rects.size() ? rects[i] : Rect{};
    const unsigned style = GetPaneStyle(index);
    if (style & SBPS_POPOUT)
      dc.Draw3dRect(r, light, dark);
    else if (!(style & SBPS_NOBORDERS))
      dc.Draw3dRect(r, dark, light);
    const int e = PaneEnabled(index) ? 1 : 0;
    r = Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    dc.FillSolidRect(r, pane.m_crBack[e]);
    dc.SetClipRect(r);
    switch (pane.m_dwStyle & SPS_KIND_MASK) {
      case SPS_TEXT:
      case SPS_TEXT2:
        DrawPaneText(dc, index, r, pane);
        break;
      case SPS_BITMAP:
        DrawPaneBitmap(dc, index, r, pane);
        break;
      default:
        // A progress pane's control lies over it, placed by the handlers.
        break;
    }
    dc.ClearClip();
  }

  if (!(m_isParentZoomed && m_isParentZoomed())) DrawSizeGrip(dc);
}

void CPaneStatusBar::DrawPaneText(DrawContext& dc, int index, Rect& r, const CStatusPane& pane) {
  std::string text = TextToDraw(index, pane);
  if (text.empty()) return;
  const int e = PaneEnabled(index) ? 1 : 0;
  dc.SelectFont(pane.m_logFont);
  dc.SetBkMode(platform::BkMode::Transparent);
  // The panes' ground is fixed and light while the text colour follows the
  // theme: under a dark theme its light menu text would vanish, so an
  // enabled text that does not stand out is drawn in black (or white)
  // instead. The disabled text is meant to be faint and is left alone.
  dc.SetTextColor(e ? platform::ReadableTextColor(pane.m_crText[1], pane.m_crBack[1]) : pane.m_crText[0]);

  const std::uint32_t style = pane.m_dwStyle;
  const bool hscroll = style & SPS_HSCROLL;
  const bool vscroll = style & SPS_VSCROLL;
  unsigned format = style & SPS_FORMAT_MASK;
  if (hscroll) format &= ~(platform::DT_CENTER | platform::DT_RIGHT);

  auto draw = [&](Rect at) { dc.DrawText(text, at, format); };
  if (style & SPS_TILE) {
    text += "  ";
    const platform::Size ext = dc.GetTextExtent(text);
    if (hscroll) r.left -= pane.m_nScrollX;
    if (vscroll) r.top -= pane.m_nScrollY;
    const int t0 = r.top;
    if (hscroll && vscroll) {
      Repeat(r.left, r.right, ext.cx, true, [&](int x) {
        Repeat(t0, r.bottom, ext.cy, true, [&](int y) { draw(Rect{x, y, r.right, r.bottom}); });
      });
    } else if (hscroll) {
      Repeat(r.left, r.right, ext.cx, true, [&](int x) { draw(Rect{x, r.top, r.right, r.bottom}); });
    } else if (vscroll) {
      Repeat(r.top, r.bottom, ext.cy, true, [&](int y) { draw(Rect{r.left, y, r.right, r.bottom}); });
    } else {
      draw(r);
    }
  } else {
    if (hscroll) r.left -= pane.m_nScrollX;
    if (vscroll) r.top -= pane.m_nScrollY;
    draw(r);
  }
  // Each pane sets its own font and colours; the paint needs nothing back.
  dc.SetBkMode(platform::BkMode::Opaque);
}

void CPaneStatusBar::DrawPaneBitmap(DrawContext& dc, int index, Rect& r, const CStatusPane& pane) {
  const std::string name = pane.GetText(PaneEnabled(index));
  if (name.empty()) return;
  const platform::Size size = dc.GetBitmapSize(name);
  const int w = size.cx, h = size.cy;
  if (w < 1 || h < 1) return;  // not loaded: nothing to draw, nothing to step by

  const std::uint32_t style = pane.m_dwStyle;
  const bool hscroll = style & SPS_HSCROLL;
  const bool vscroll = style & SPS_VSCROLL;
  if (hscroll) r.left -= pane.m_nScrollX;
  if (vscroll) r.top -= pane.m_nScrollY;
  if (style & SPS_TILE) {
    if (hscroll && !vscroll) {
      Repeat(r.left, r.right, w, false, [&](int x) { dc.DrawBitmap(name, x, r.top); });
    } else if (vscroll && !hscroll) {
      Repeat(r.top, r.bottom, h, false, [&](int y) { dc.DrawBitmap(name, r.left, y); });
    } else {
      Repeat(r.left, r.right, w, false, [&](int x) {
        Repeat(r.top, r.bottom, h, false, [&](int y) { dc.DrawBitmap(name, x, y); });
      });
    }
    return;
  }
  if (hscroll || vscroll) {
    dc.DrawBitmap(name, r.left, r.top);
  } else if (style & SPS_STRETCH) {
    dc.StretchBitmap(name, r);
  } else {
    if (style & SPS_ALIGN_RIGHT) r.left = r.right - w;
    if (style & SPS_ALIGN_HCENTER) r.left = (r.right - w + r.left) / 2;
    if (style & SPS_ALIGN_BOTTOM) r.top = r.bottom - h;
    if (style & SPS_ALIGN_VCENTER) r.top = (r.bottom - h + r.top) / 2;
    // The clip keeps the copy inside the content rectangle.
    dc.DrawBitmap(name, r.left, r.top);
  }
}

void CPaneStatusBar::DrawSizeGrip(DrawContext& dc) {
  const Rect outer = m_pWnd->GetWindowRect();
  const int wd = outer.Width(), hd = outer.Height();
  platform::Desktop& desktop = CurrentDesktop();
  const Color light = desktop.SystemColor(SysColor::BtnHighlight);
  const Color dark = desktop.SystemColor(SysColor::BtnShadow);
  Color pen = dark;
  // Diagonals across the lower right corner, each one pixel further out. They repeat in fours:
  // light, a gap, then two dark ones.
  for (int i = 1; i <= kSizeGripLines; ++i) {
    switch (i % 4) {
      case 1: pen = light; break;
      // Continues the for loop, so no line is drawn for the gap.
      case 2: continue;
      default: pen = dark; break;
    }
    dc.Line(wd - i, hd, wd, hd - i, pen);
  }
}

void CPaneStatusBar::OnTimer(unsigned id) {
  if (id == 0 || id != m_nTimerID) return;
  AdvanceScrolling();
  InvalidateBar();
}

void CPaneStatusBar::OnDestroy() {
  // Must come before m_pWnd is cleared, since the timer is stopped through the window.
  if (m_nTimerID != 0 && m_pWnd) m_pWnd->StopTimer(m_nTimerID);
  m_nTimerID = 0;
  // The window is going: nothing may reach it any more (a late status
  // notification only changes the pane objects then).
  m_pWnd = nullptr;
}

void CPaneStatusBar::OnMouseMessage(platform::MouseMessage message, unsigned keyFlags, Point p) {
  if (!m_pWnd) return;
  // The bar doesn't act on the mouse itself. The point is passed on as received.
  m_pWnd->ForwardMouseToOwner({message, keyFlags, p});
}

void CPaneStatusBar::OnLButtonDown(unsigned f, Point p) { OnMouseMessage(platform::MouseMessage::LeftDown, f, p); }
void CPaneStatusBar::OnLButtonUp(unsigned f, Point p) { OnMouseMessage(platform::MouseMessage::LeftUp, f, p); }
void CPaneStatusBar::OnLButtonDblClk(unsigned f, Point p) { OnMouseMessage(platform::MouseMessage::LeftDoubleClick, f, p); }
void CPaneStatusBar::OnRButtonDown(unsigned f, Point p) { OnMouseMessage(platform::MouseMessage::RightDown, f, p); }
void CPaneStatusBar::OnRButtonUp(unsigned f, Point p) { OnMouseMessage(platform::MouseMessage::RightUp, f, p); }
void CPaneStatusBar::OnMouseMove(unsigned f, Point p) { OnMouseMessage(platform::MouseMessage::Move, f, p); }

}  // namespace tavro::frame
