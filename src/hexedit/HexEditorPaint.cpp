// SPDX-License-Identifier: GPL-3.0-or-later
// CHexEditor: the paint. The host hands an off-screen context that reaches
// the window in one copy; the erase is suppressed, so the paint covers the
// whole client area itself.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "hexedit/HexEditor.h"
#include "hexedit/RowLayout.h"
#include "platform/Desktop.h"

namespace tavro::hexedit {

using namespace platform;

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kBlack = Rgb(0, 0, 0);
constexpr unsigned kLineFormat = DT_SINGLELINE | DT_NOPREFIX;
// A differing byte: dark text on light red, or white on dark red where it
// is selected. The editor's page is white in every theme, so both read.
constexpr Color kMarkBack = Rgb(255, 188, 188);
constexpr Color kMarkSelectedBack = Rgb(170, 0, 0);

// The character column shows printable bytes of the C locale, others as ".".
inline char Shown(std::uint8_t b) { return (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.'; }

}  // namespace

void CHexEditor::OnPaint(DrawContext& dc) {
  Entry e(*this);
  Rect client = Wnd().GetClientRect();
  client.left = client.top = 0;

  dc.SetBkMode(BkMode::Opaque);
  dc.SetTextColor(kBlack);
  dc.SetBkColor(kWhite);
  dc.FillSolidRect(client, kWhite);
  dc.SelectFont(m_fontHex);

  if (Length() > 0) {
    EnsureMetrics(&dc);
    const int ch = CellH();
    const int limitY = ch * (std::max(client.Height(), 0) / ch);
    if (m_bShowAddress) PaintAddresses(dc, client, limitY);
    const bool highlight = m_nSelStart != -1;
    if (m_bShowHex) {
      if (highlight && HexArea())
        PaintHighlighted(dc, AREA_HEX_HIGH, limitY);
      else
        PaintHexPlain(dc, client, limitY);
    }
    if (m_bShowChars) {
      if (highlight && m_nCaretArea == AREA_CHARS)
        PaintHighlighted(dc, AREA_CHARS, limitY);
      else
        PaintCharsPlain(dc, client, limitY);
    }
    if (!m_pImage->Differences().Empty()) PaintDifferences(dc, limitY);
  }
  // This is the paint a pending request asked for.
  m_bRepaintPending = false;
}

void CHexEditor::OnSize(int width, int height) {
  // Default handling only: the metrics follow the size at the next paint after
  // the image or the view is reset.
}

void CHexEditor::PaintAddresses(DrawContext& dc, const Rect& client, int limitY) {
  const int digits = AddressDigits();
  const int length = Length();
  Rect r{m_nAddressX, client.top, client.right, client.bottom};
  char text[24];
  for (long long o = m_nTopOffset; o < length && r.top < limitY; o += m_nBytesPerRow) {
    std::snprintf(text, sizeof text, m_bWideAddress ? "%08llX" : "%04llX", o);
    Rect cell = r;
    dc.DrawText(std::string_view(text, static_cast<std::size_t>(digits)), cell, kLineFormat);
    r.top += CellH();
  }
}

void CHexEditor::PaintHexPlain(DrawContext& dc, const Rect& client, int limitY) {
  const std::uint8_t* data = m_pImage->Data();
  const int length = Length();
  Rect r{m_nHexX, client.top, client.right, client.bottom};
  std::string line(static_cast<std::size_t>(3 * m_nBytesPerRow), ' ');
  int i = m_nTopOffset;
  while (i < length && r.top < limitY) {
    for (int k = 0; k < m_nBytesPerRow; ++k) {
      char* p = &line[static_cast<std::size_t>(3 * k)];
      if (i < length) {
        p[0] = kDigits[data[i] >> 4];
        p[1] = kDigits[data[i] & 0xF];
        ++i;
      } else {
        p[0] = p[1] = ' ';
      }
      p[2] = ' ';
    }
    Rect cell = r;
    dc.DrawText(line, cell, kLineFormat);
    r.top += CellH();
  }
}

void CHexEditor::PaintCharsPlain(DrawContext& dc, const Rect& client, int limitY) {
  const std::uint8_t* data = m_pImage->Data();
  const int length = Length();
  Rect r{m_nCharsX, client.top, client.right, client.bottom};
  std::string line;
  int i = m_nTopOffset;
  while (i < length && r.top < limitY) {
    line.clear();
    for (int k = 0; k < m_nBytesPerRow && i < length; ++k) line.push_back(Shown(data[i++]));
    Rect cell = r;
    dc.DrawText(line, cell, kLineFormat);
    r.top += CellH();
  }
}

void CHexEditor::PaintHighlighted(DrawContext& dc, int area, int limitY) {
  const std::uint8_t* data = m_pImage->Data();
  const int length = Length();
  const int s = std::min(m_nSelStart, m_nSelEnd);
  const int e = std::max(m_nSelStart, m_nSelEnd);
  const RowLayout layout = Layout();
  const bool hex = area != AREA_CHARS;
  int i = m_nTopOffset, y = 0, c = 0;
  auto draw = [&] {
    char t[3];
    if (hex) {
      t[0] = kDigits[data[i] >> 4];
      t[1] = kDigits[data[i] & 0xF];
      t[2] = ' ';
    } else {
      t[0] = Shown(data[i]);
    }
    dc.TextOut(layout.CellX(c, area), y, std::string_view(t, hex ? 3u : 1u));
    if (++c == m_nBytesPerRow) {
      c = 0;
      y += layout.cellH;
    }
    ++i;
  };
  // Every run also stops at the end of the image, whatever the selection says.
  while (i < s && i < length && y < limitY) draw();
  Desktop& desk = CurrentDesktop();
  dc.SetTextColor(desk.SystemColor(SysColor::HighlightText));
  dc.SetBkColor(desk.SystemColor(SysColor::Highlight));
  while (i < e && i < length && y < limitY) draw();
  // Back to the editor's own black on white, not the theme's window
  // colours: under a dark theme those would make the page two-toned.
  dc.SetTextColor(kBlack);
  dc.SetBkColor(kWhite);
  while (i < length && y < limitY) draw();
}

}  // namespace tavro::hexedit

namespace tavro::hexedit {

void CHexEditor::PaintDifferences(DrawContext& dc, int limitY) {
  const image::DiffMarks& marks = m_pImage->Differences();
  const std::uint8_t* data = m_pImage->Data();
  const int length = Length();
  const RowLayout layout = Layout();
  const bool selection = m_nSelStart != -1;
  const int s = std::min(m_nSelStart, m_nSelEnd);
  const int e = std::max(m_nSelStart, m_nSelEnd);
  const int rows = limitY / CellH();
  const long long end = std::min<long long>(length, static_cast<long long>(m_nTopOffset) + 
                                                        static_cast<long long>(rows) * m_nBytesPerRow);
  for (int i = m_nTopOffset; i < end; ++i) {
    if (!marks.IsMarked(i)) continue;
    const int col = (i - m_nTopOffset) % m_nBytesPerRow;
    const int y = (i - m_nTopOffset) / m_nBytesPerRow * layout.cellH;
    const bool selected = selection && i >= s && i < e;
    auto draw = [&](int area, std::string_view text, bool highlighted) {
      dc.SetTextColor(highlighted ? kWhite : kBlack);
      dc.SetBkColor(highlighted ? kMarkSelectedBack : kMarkBack);
      dc.TextOut(layout.CellX(col, area), y, text);
    };
    if (m_bShowHex) {
      const char t[2] = {kDigits[data[i] >> 4], kDigits[data[i] & 0xF]};
      draw(AREA_HEX_HIGH, std::string_view(t, 2), selected && HexArea());
    }
    if (m_bShowChars) {
      const char t[1] = {Shown(data[i])};
      draw(AREA_CHARS, std::string_view(t, 1), selected && m_nCaretArea == AREA_CHARS);
    }
  }
  dc.SetTextColor(kBlack);
  dc.SetBkColor(kWhite);
}

}  // namespace tavro::hexedit
