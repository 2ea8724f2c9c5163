// SPDX-License-Identifier: GPL-3.0-or-later
// CHexEditor: the keyboard. Key-downs navigate (and Tab, Insert, Delete);
// characters type over bytes, Backspace and the Ctrl shortcuts.
#include <algorithm>
#include <climits>

#include "hexedit/HexEditor.h"
#include "platform/Keys.h"

namespace tavro::hexedit {

using namespace platform;

namespace {

// Only "0"-"9" and lower-case "a"-"f" are typed digits; -1 for anything else.
int DigitValue(unsigned code) {
  if (code >= '0' && code <= '9') return static_cast<int>(code - '0');
  if (code >= 'a' && code <= 'f') return static_cast<int>(code - 'a' + 10);
  return -1;
}

}  // namespace

bool CHexEditor::OnKeyDown(int virtualKey, unsigned repeat, unsigned flags) {
  switch (virtualKey) {
    case key::Left: case key::Right: case key::Up: case key::Down:
    case key::PageUp: case key::PageDown: case key::Home: case key::End:
    case key::Tab: case key::Insert: case key::Delete:
      break;
    default:
      return false;  // not ours: the host lets it become a character
  }
  Entry e(*this);
  if (Length() <= 0) return true;  // nothing to move over or select in an empty image
  EnsureMetrics(nullptr);
  const bool shift = Wnd().IsKeyDown(key::Shift);
  const bool ctrl = Wnd().IsKeyDown(key::Control);
  const bool savedNavigating = m_bKeyNavigating;
  m_bKeyNavigating = true;

  const int lastByte = std::max(Length() - 1, 0);
  // A move: without Shift the selection goes first; with Shift the anchor is
  // set when there is none, and the end follows the caret after the move.
  auto move = [&](auto&& step, bool pastCaretInHex) {
    if (!shift)
      SetSelectionImpl(-1, -1);
    else if (m_nSelStart == -1)
      m_nSelStart = m_nCaretOffset;
    step();
    if (shift) {
      m_nSelEnd = m_nCaretOffset + ((pastCaretInHex && HexArea()) ? 1 : 0);
      RequestRepaint();
    }
  };

  switch (virtualKey) {
    case key::Left:
      move([&] { MoveCaretImpl(-1, 0); }, false);
      break;
    case key::Right:
      move([&] { MoveCaretImpl(1, 0); }, true);
      break;
    case key::Up:
      move([&] { MoveCaretImpl(0, -1); }, false);
      break;
    case key::Down:
      move([&] { MoveCaretImpl(0, 1); }, true);
      break;
    case key::PageUp:
      move([&] { VScrollImpl(scroll::PageUp, 0); MoveCaretImpl(0, 0); }, false);
      break;
    case key::PageDown:
      move([&] { VScrollImpl(scroll::PageDown, 0); MoveCaretImpl(0, 0); }, false);
      break;
    case key::Home:
      move([&] {
        if (ctrl) {
          VScrollImpl(scroll::ThumbTrack, 0);
          m_nCaretOffset = 0;
        } else {
          m_nCaretOffset -= m_nCaretOffset % m_nBytesPerRow;
        }
        MoveCaretImpl(0, 0);
      }, false);
      break;
    case key::End:
      move([&] {
        if (ctrl) {
          m_nCaretOffset = lastByte;
          // The row count rounded to nearest, less a page.
          const int p = m_bPartialRow ? 0
                                      : static_cast<int>((static_cast<long long>(Length()) + m_nBytesPerRow / 2) /
                                                         m_nBytesPerRow) -
                                            m_nRowsPerPage;
          VScrollImpl(scroll::ThumbTrack, p);
        } else {
          const long long rowLast =
              (static_cast<long long>(m_nCaretOffset) / m_nBytesPerRow + 1) * m_nBytesPerRow - 1;
          m_nCaretOffset = static_cast<int>(std::min<long long>(rowLast, lastByte));
        }
        MoveCaretImpl(0, 0);
      }, false);
      break;
    case key::Tab:
      m_nCaretArea = (m_nCaretArea == AREA_ADDRESS || m_nCaretArea == AREA_CHARS) ? AREA_HEX_HIGH
                                                                                 : AREA_CHARS;
      MoveCaretImpl(0, 0);
      // The highlight follows the caret's column: shown whole in the new
      // one at once, not only where the caret next repaints.
      if (m_nSelStart != -1) RequestRepaint();
      break;
    case key::Insert:
      if (CanEdit()) {
        // The count is taken as the ends stand: a right-to-left selection counts 1.
        const long long span = static_cast<long long>(m_nSelEnd) - m_nSelStart;
        const int count = static_cast<int>(std::clamp<long long>(span, 1, INT_MAX));
        InsertBytesImpl(m_nCaretOffset, count);
        RequestRepaint();
      }
      break;
    case key::Delete:
      if (m_nSelStart != -1) {
        EditClearImpl();
      } else if (CanEdit()) {
        DeleteRange(m_nCaretOffset, m_nCaretOffset + 1);
        RequestRepaint();
      }
      break;
    default:
      break;
  }
  m_bKeyNavigating = savedNavigating;
  return true;
}

void CHexEditor::OnChar(unsigned code, unsigned repeat, unsigned flags) {
  Entry e(*this);
  if (Length() <= 0 || code == '\t') return;
  if (Wnd().IsKeyDown(key::Control)) {
    switch (code) {
      case 3:  // Ctrl+C
        if (m_nSelStart != -1) EditCopyImpl();
        return;
      case 22:  // Ctrl+V
        EditPasteImpl();
        return;
      case 24:  // Ctrl+X
        if (m_nSelStart != -1) EditCutImpl();
        return;
      case 26:  // Ctrl+Z
        if (!m_bReadOnly) m_pImage->Undo();
        return;
      default:
        break;
    }
  }
  if (m_bReadOnly) return;  // a read-only image takes no typing
  EnsureMetrics(nullptr);

  if (code == '\b') {
    if (m_nCaretOffset > 0) {
      --m_nCaretOffset;
      DeleteRange(m_nCaretOffset, m_nCaretOffset + 1);
      PlaceCaretImpl(m_nCaretOffset);
      RequestRepaint();
    }
    return;
  }

  SetSelectionImpl(-1, -1);
  const bool inImage = m_nCaretOffset >= 0 && m_nCaretOffset < Length();
  switch (m_nCaretArea) {
    case AREA_ADDRESS:
      break;
    case AREA_CHARS:
      if (inImage) WriteByte(m_nCaretOffset, static_cast<std::uint8_t>(code & 0xFF));
      MoveCaretImpl(1, 0);
      RequestRepaint();
      break;
    case AREA_HEX_HIGH:
    case AREA_HEX_LOW: {
      const int v = DigitValue(code);
      if (v >= 0) {
        if (inImage) {
          const std::uint8_t b = (*m_pImage)[m_nCaretOffset];
          WriteByte(m_nCaretOffset, m_nCaretArea == AREA_HEX_HIGH ? static_cast<std::uint8_t>(v * 16 + (b % 16))
                                                                  : static_cast<std::uint8_t>(b - b % 16 + v));
        }
        MoveCaretImpl(1, 0);
      }
      RequestRepaint();
      break;
    }
    default:
      break;
  }
}

}  // namespace tavro::hexedit
