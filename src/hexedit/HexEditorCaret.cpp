// SPDX-License-Identifier: GPL-3.0-or-later
// CHexEditor: caret shapes and placement, selection, caret movement,
// scrolling, hit testing, the mouse and the focus.
#include <algorithm>

#include "hexedit/HexEditor.h"
#include "hexedit/RowLayout.h"
#include "platform/Keys.h"

namespace tavro::hexedit {

using namespace platform;

namespace {

// Ties the caret, the selection and the top row of the view together. Handlers and public calls
// open an Entry and mostly hand over to Impl methods, which call one another directly.
// m_nCaretOffset and m_nCaretArea say where the caret is; PlaceCaretImpl turns them into the pixel
// position that ShowStoredCaret reuses. A scroll changes m_nTopOffset first and then calls
// FinishScroll with the old value. A selection start of -1 means no selection, and its ends may
// stand in either order.
int Clamp(long long v, int lo, int hi) {
  return static_cast<int>(std::min<long long>(std::max<long long>(v, lo), hi));
}

}  // namespace

// ---- carets ------------------------------------------------------------------

void CHexEditor::CreateAddressCaret() {
  // One block as wide as the whole address: 4 digits in 8-pixel cells make a 32-pixel caret.
  Wnd().DestroyCaret();
  Wnd().CreateCaret(AddressDigits() * CellW(), CellH());
}

void CHexEditor::CreateCellCaret() {
  Wnd().DestroyCaret();
  Wnd().CreateCaret(CellW(), CellH());
}

// The caret at its stored position, shaped by that position: x 0 means the
// address column (which is how SetData's (0, 0) shows as the address caret).
void CHexEditor::ShowStoredCaret() {
  if (m_nCharWidth == 0) EnsureMetrics(nullptr);  // never measured yet
  if (m_nCaretX == 0 && m_bShowAddress)
    CreateAddressCaret();
  else
    CreateCellCaret();
  Wnd().SetCaretPos(m_nCaretX, m_nCaretY);
  if (Wnd().GetClientRect().Contains({m_nCaretX, m_nCaretY})) Wnd().ShowCaret();
}

void CHexEditor::PlaceCaret(int offset) {
  Entry e(*this);
  PlaceCaretImpl(offset);
}

void CHexEditor::PlaceCaretImpl(int offset) {
  EnsureMetrics(nullptr);
  if (m_nCaretArea == AREA_ADDRESS)
    CreateAddressCaret();
  else
    CreateCellCaret();
  // An offset above the top row lies outside the client area: its caret stays hidden.
  const Point at = Layout().CellPos(offset, m_nCaretArea);
  // Stored even when the caret stays hidden, because ShowStoredCaret and OnLButtonDown test these
  // coordinates later.
  m_nCaretX = at.x;
  m_nCaretY = at.y;
  if (Wnd().GetClientRect().Contains({m_nCaretX, m_nCaretY})) {
    Wnd().SetCaretPos(m_nCaretX, m_nCaretY);
    Wnd().ShowCaret();
  }
}

void CHexEditor::SetCaret(int offset, CaretArea area) {
  Entry e(*this);
  // The inner max gives an empty image offset 0 instead of -1. With 16 bytes, offset 20 becomes
  // 15.
  m_nCaretOffset = Clamp(offset, 0, std::max(Length() - 1, 0));
  m_nCaretArea = area;
  PlaceCaretImpl(m_nCaretOffset);
}

void CHexEditor::ShowOffset(int offset) {
  Entry e(*this);
  ShowOffsetImpl(offset);
}

void CHexEditor::SelectBytes(int start, int end) {
  Entry e(*this);
  if (Length() <= 0) return;
  start = Clamp(start, 0, Length() - 1);
  // The end is exclusive and at least one byte is selected: with 16 bytes, (20, 5) becomes start
  // 15, end 16.
  end = Clamp(end, start + 1, Length());
  // Must come before the selection is set, since ShowOffsetImpl clears a selection it finds.
  ShowOffsetImpl(start);
  SetSelectionImpl(start, end);
}

void CHexEditor::ShowOffsetImpl(int offset) {
  if (Length() <= 0) return;
  EnsureMetrics(nullptr);
  offset = Clamp(offset, 0, Length() - 1);
  // The character column is kept; from the address or a low digit the caret goes to the high
  // digit.
  if (m_nCaretArea != AREA_CHARS) m_nCaretArea = AREA_HEX_HIGH;
  if (m_nSelStart != -1) SetSelectionImpl(-1, -1);
  const int old = m_nTopOffset;
  if (offset < m_nTopOffset || offset >= static_cast<long long>(m_nTopOffset) + Page()) {
    // The byte's row at the top, or the last page when the byte lies on it.
    const int row = offset - offset % m_nBytesPerRow;
    const int last = std::max(LastTopOffset(), 0);
    // The limit is rounded up to a whole row so that the top stays on a row boundary: with 16
    // bytes a row, a last top of 100 gives 112.
    m_nTopOffset = Clamp(row, 0, (last + m_nBytesPerRow - 1) / m_nBytesPerRow * m_nBytesPerRow);
    RequestRepaint();
  }
  m_nCaretOffset = offset;
  m_bKeyNavigating = true;  // the caret stays on the byte, not carried by the scroll
  FinishScroll(old);
  m_bKeyNavigating = false;
}

void CHexEditor::SetSelection(int start, int end) {
  Entry e(*this);
  // An owner's ends are kept to what a selection can be: -1, or 0..length.
  auto clampToLength = [this](int v) { return v < 0 ? -1 : std::min(v, Length()); };
  start = clampToLength(start);
  // No start means no end either: with 16 bytes, (-3, 8) becomes (-1, -1), while (4, 40) becomes
  // (4, 16).
  end = start == -1 ? -1 : clampToLength(end);
  SetSelectionImpl(start, end);
}

// Rebuilds the caret from the stored pixels and leaves m_nCaretOffset alone. A caller that also
// changes the offset has to call PlaceCaretImpl for the caret to follow.
void CHexEditor::SetSelectionImpl(int start, int end) {
  Wnd().DestroyCaret();
  m_nSelStart = start;
  m_nSelEnd = end;
  RequestRepaint();
  ShowStoredCaret();
}

void CHexEditor::MoveCaret(int dx, int dy) {
  Entry e(*this);
  MoveCaretImpl(dx, dy);
}

// In the hex column a horizontal step moves by digit, so the byte changes only when the step
// crosses its edge. Right from the high digit of byte 5 gives its low digit, and right again gives
// the high digit of byte 6.
void CHexEditor::MoveCaretImpl(int dx, int dy) {
  EnsureMetrics(nullptr);
  const long long step = static_cast<long long>(dy) * m_nBytesPerRow + dx;
  long long offset = m_nCaretOffset;
  switch (m_nCaretArea) {
    case AREA_ADDRESS:
      return;
    case AREA_CHARS:
      offset += step;
      break;
    case AREA_HEX_HIGH:
      if (dx != 0) m_nCaretArea = AREA_HEX_LOW;
      if (dx == -1) offset -= 1;
      offset += static_cast<long long>(dy) * m_nBytesPerRow;
      break;
    default:  // AREA_HEX_LOW
      if (dx != 0) m_nCaretArea = AREA_HEX_HIGH;
      if (dx == 1) offset += 1;
      offset += static_cast<long long>(dy) * m_nBytesPerRow;
      break;
  }
  // Up from the first row ends on byte 0, not in the same column: with 16 bytes a row, 5 - 16 =
  // -11 becomes 0.
  if (offset < 0) offset = 0;
  // A downward move past the end leaves the caret where it was: with 40 bytes, 16 a row, 30 + 16 =
  // 46 goes back to 30.
  if (offset >= Length()) offset -= step;  // take the step back; the digit change stays
  // Never outside the image, not even an empty one.
  m_nCaretOffset = Clamp(offset, 0, std::max(Length() - 1, 0));

  // Keeps FinishScroll from shifting the offset just computed. Each test below scrolls by one row
  // at most.
  m_bKeyNavigating = true;
  if (m_nCaretOffset < m_nTopOffset) VScrollImpl(scroll::LineUp, 0);
  if (m_nCaretOffset >= static_cast<long long>(m_nTopOffset) + Page()) VScrollImpl(scroll::LineDown, 0);
  m_bKeyNavigating = false;
  PlaceCaretImpl(m_nCaretOffset);
}

// ---- scrolling -----------------------------------------------------------------

void CHexEditor::UpdateScrollBars() {
  Entry e(*this);
  UpdateScrollBarsImpl();
}

// The vertical bar counts rows, not bytes, the same unit FinishScroll and ThumbTrack use.
// m_nBytesPerRow must already be nonzero, as nothing is measured here.
void CHexEditor::UpdateScrollBarsImpl() {
  ScrollInfo v;
  v.min = 0;
  // The last row's index, counted from 0: 256 bytes at 16 a row give 15.
  v.max = Length() / m_nBytesPerRow - 1;
  v.page = m_nRowsPerPage;
  v.pos = m_nTopOffset / m_nBytesPerRow;
  v.disableNoScroll = true;
  Wnd().SetScrollInfo(ScrollBar::Vertical, v, true);
  if (v.max > v.page) Wnd().EnableScrollBar(ScrollBar::Vertical, true);

  // A hex byte takes three cells, two digits and a space. With 4 address digits and 16 bytes a
  // row, all columns shown, that is 4 + 48 + 16 = 68.
  const int cells = (m_bShowAddress ? AddressDigits() : 0) + (m_bShowHex ? 3 * m_nBytesPerRow : 0) +
                    (m_bShowChars ? m_nBytesPerRow : 0);
  ScrollInfo h;
  h.min = 0;
  h.max = cells * CellW();
  h.page = 1;
  h.pos = 0;
  h.disableNoScroll = true;
  Wnd().SetScrollInfo(ScrollBar::Horizontal, h, true);
}

void CHexEditor::OnVScroll(int code, int thumbPos) {
  Entry e(*this);
  VScrollImpl(code, thumbPos);
}

void CHexEditor::VScrollImpl(int code, int thumbPos) {
  if (Length() <= 0) return;
  EnsureMetrics(nullptr);
  const int old = m_nTopOffset;
  const int page = Page();
  const int last = LastTopOffset();
  switch (code) {
    case scroll::LineUp:
      if (m_nTopOffset > 0) {
        m_nTopOffset = std::max(m_nTopOffset - m_nBytesPerRow, 0);
        RequestRepaint();
      }
      break;
    case scroll::LineDown:
      // The test precedes the step, so the top can pass an unaligned limit by less than a row: 96
      // is below 100 and becomes 112, the same rounding as in ShowOffsetImpl.
      if (m_nTopOffset < last) {
        m_nTopOffset += m_nBytesPerRow;
        RequestRepaint();
      }
      break;
    case scroll::PageUp:
      if (m_nTopOffset > 0) {
        m_nTopOffset = std::max(m_nTopOffset - page, 0);
        RequestRepaint();
      }
      break;
    case scroll::PageDown:
      if (m_nTopOffset < last) {
        m_nTopOffset = std::min(m_nTopOffset + page, last);
        RequestRepaint();
      }
      break;
    case scroll::ThumbTrack: {
      // Never above the first row nor past the row of the last byte.
      const int lastRow = ((Length() - 1) / m_nBytesPerRow) * m_nBytesPerRow;
      // thumbPos is a row index. With 250 bytes at 16 a row, lastRow is 240, so row 99 (byte 1584)
      // is held to 240.
      m_nTopOffset = Clamp(static_cast<long long>(thumbPos) * m_nBytesPerRow, 0, lastRow);
      RequestRepaint();
      break;
    }
    default:  // scroll::ThumbPosition and the rest: nothing
      break;
  }
  FinishScroll(old);
}

// The closing steps of every scroll: the bar's position, the caret carried
// along unless a key is being handled, the caret placed.
void CHexEditor::FinishScroll(int oldTop) {
  Wnd().SetScrollPos(ScrollBar::Vertical, m_nTopOffset / m_nBytesPerRow, true);
  // Shifting by the distance scrolled keeps the caret at the same spot on the screen: when the top
  // goes from 0 to 16, caret 5 becomes 21.
  if (!m_bKeyNavigating)
    m_nCaretOffset = Clamp(static_cast<long long>(m_nCaretOffset) + m_nTopOffset - oldTop, 0,
                           std::max(Length() - 1, 0));
  PlaceCaretImpl(m_nCaretOffset);
}

// Only the sign of delta counts: one message scrolls one row, however large the delta.
bool CHexEditor::OnMouseWheel(unsigned keyFlags, short delta, Point p) {
  Entry e(*this);
  if (Length() <= 0) return true;
  EnsureMetrics(nullptr);
  const int old = m_nTopOffset;
  if (delta > 0 && m_nTopOffset > 0) {
    m_nTopOffset = std::max(m_nTopOffset - m_nBytesPerRow, 0);
    RequestRepaint();
  }
  if (delta < 0 && m_nTopOffset < LastTopOffset()) {
    m_nTopOffset += m_nBytesPerRow;
    RequestRepaint();
  }
  FinishScroll(old);
  return true;
}

void CHexEditor::OnHScroll(int code, int thumbPos) {
  // The horizontal bar never moves the view.
}

// ---- hit testing and the mouse -----------------------------------------------------

bool CHexEditor::HitTest(Point p, int* row) {
  Entry e(*this);
  return HitTestImpl(p, row);
}

// A hit also moves the caret's offset and area, but does not draw the caret. On a miss the caret
// and *row are left as they were, so callers can go on using the old values.
bool CHexEditor::HitTestImpl(Point p, int* row) {
  if (Length() <= 0) return false;
  EnsureMetrics(nullptr);
  const RowLayout layout = Layout();
  const int r = layout.RowAt(p.y);
  // r equal to m_nRowsPerPage is let through, one row beyond the full ones.
  if (r < 0 || r > m_nRowsPerPage || static_cast<long long>(r) * m_nBytesPerRow > Length())
    return false;
  int col = 0, area = AREA_ADDRESS;
  if (!layout.ColumnAt(p.x, &col, &area)) return false;
  const long long offset = layout.RowStart(r) + col;
  // Rejects the blank cells after the last byte: with 20 bytes at 16 a row and the top at 0, row
  // 1, column 7 is offset 23.
  if (offset >= Length()) return false;
  m_nCaretOffset = static_cast<int>(offset);
  m_nCaretArea = area;
  if (row) *row = r;
  return true;
}

void CHexEditor::OnLButtonDown(unsigned keyFlags, Point p) {
  Entry e(*this);
  Wnd().SetFocus();
  if (Length() <= 0) return;
  EnsureMetrics(nullptr);
  const bool shift = (keyFlags & mouse::ShiftDown) != 0;
  if (shift) m_nSelStart = m_nCaretOffset;  // the caret before the click is the anchor

  if (HitTestImpl(p, nullptr)) {
    if (m_nCaretArea == AREA_ADDRESS)
      CreateAddressCaret();
    else
      CreateCellCaret();
    const Point at = Layout().CellPos(m_nCaretOffset, m_nCaretArea);
    m_nCaretX = at.x;
    m_nCaretY = at.y;
    Wnd().SetCaretPos(m_nCaretX, m_nCaretY);
    if (shift) {
      // The end is exclusive. From anchor 4, a click on byte 9 gives end 10 in the hex column and
      // takes in byte 9; in the character column the end is 9 and leaves it out.
      m_nSelEnd = m_nCaretOffset + (HexArea() ? 1 : 0);
      RequestRepaint();
    }
  }

  if (!shift) {
    if (Wnd().DetectDrag(Wnd().ClientToScreen(p))) {
      // An empty selection, but not -1, which is what lets OnMouseMove start extending it.
      m_nSelStart = m_nSelEnd = m_nCaretOffset;
      Wnd().SetCapture();
    } else {
      const bool had = m_nSelStart != -1;
      m_nSelStart = m_nSelEnd = -1;
      if (had) RequestRepaint();
    }
  }
  // The caret is shown only while there is no selection.
  if (m_nSelStart == -1 && Wnd().GetClientRect().Contains({m_nCaretX, m_nCaretY})) Wnd().ShowCaret();
}

void CHexEditor::OnMouseMove(unsigned keyFlags, Point p) {
  Entry e(*this);
  if (!(keyFlags & mouse::LeftButton)) UpdateDifferenceTip(p);
  // With the button down, a start of -1 means no drag was begun, so the movement selects nothing.
  if (Length() <= 0 || !(keyFlags & mouse::LeftButton) || m_nSelStart == -1) return;
  EnsureMetrics(nullptr);
  const Rect client = Wnd().GetClientRect();
  Point at = p;
  if (!client.Contains(p)) {
    // Dragging past an edge scrolls one row per movement, carrying the caret.
    if (p.y < 0) {
      VScrollImpl(scroll::LineUp, 0);
      at.y = 0;
    } else if (p.y > client.Height()) {
      VScrollImpl(scroll::LineDown, 0);
      // Pulled back onto the last pixel row so the hit test can find a byte there: at height 320,
      // y 400 becomes 319.
      at.y = client.Height() - 1;
    }
  }
  const int before = m_nSelEnd;
  if (HitTestImpl(at, nullptr)) m_nSelEnd = m_nCaretOffset + (HexArea() ? 1 : 0);
  Wnd().DestroyCaret();  // hidden while the mouse selects
  if (m_nSelEnd != before) RequestRepaint();
}

// Unlike HitTestImpl it leaves the caret alone, so hovering for a tip cannot move it. It does not
// measure either, and returns -1 until the metrics exist.
int CHexEditor::ByteAt(Point p) const {
  if (Length() <= 0 || m_nCharWidth <= 0) return -1;
  const RowLayout layout = Layout();
  int col = 0, area = 0;
  if (p.x < 0 || p.y < 0 || !layout.ColumnAt(p.x, &col, &area) || area == AREA_ADDRESS) return -1;
  const long long offset = layout.RowStart(layout.RowAt(p.y)) + col;
  return offset < Length() ? static_cast<int>(offset) : -1;
}

void CHexEditor::UpdateDifferenceTip(Point p) {
  const image::DiffMarks& marks = m_pImage->Differences();
  const int offset = marks.Empty() ? -1 : ByteAt(p);
  const int shown = marks.IsMarked(offset) ? offset : -1;
  // m_nTipOffset remembers the byte whose tip is up, so the tip is set only when the pointer
  // reaches another marked byte or leaves one.
  if (shown == m_nTipOffset) return;
  m_nTipOffset = shown;
  if (shown < 0) {
    Wnd().SetToolTip(std::string());
    return;
  }
  auto hex = [](std::uint8_t b) {
    constexpr char kHex[] = "0123456789ABCDEF";
    return std::string{kHex[b >> 4], kHex[b & 15]};
  };
  // The chip's value goes in first, the image's own byte second, each as two digits: 0x0A gives
  // "0A".
  Wnd().SetToolTip(res::FillIn(res::Tr(res::TEXT_DIFF_TIP), {hex(marks.ChipValue(shown)), hex((*m_pImage)[shown])}));
}

void CHexEditor::OnLButtonUp(unsigned keyFlags, Point p) {
  Entry e(*this);
  // Only the capture ends here; the selection stays as the last movement left it.
  if (m_nSelStart != -1) Wnd().ReleaseCapture();
}

void CHexEditor::OnLButtonDblClk(unsigned keyFlags, Point p) {
  // Ignored: a double click acts as the single click before it.
}

bool CHexEditor::OnSetCursor() {
  Entry e(*this);
  Wnd().SetCursor(Cursor::IBeam);
  return true;
}

void CHexEditor::OnSetFocus() {
  Entry e(*this);
  // OnKillFocus destroyed the caret but kept its stored position, so it can be rebuilt here. A
  // selection is shown without a caret.
  if (Length() > 0 && m_nSelStart == -1) ShowStoredCaret();
}

void CHexEditor::OnKillFocus() {
  Entry e(*this);
  Wnd().DestroyCaret();
}

}  // namespace tavro::hexedit
