// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RowLayout: the geometry of the hex editor's rows, in one place: where the
// columns start, where a byte's cell lies (offset to pixel: the caret, the
// highlighted paint) and which byte and digit a pixel falls on (pixel to
// offset: the mouse). Both directions read the same column starts and cell
// size, so a click lands where the caret is drawn. Plain arithmetic, no state
// of the editor.
#include <algorithm>

#include "platform/Geometry.h"

namespace tavro::hexedit {

// Where the caret sits (m_nCaretArea).
enum CaretArea : int {
  AREA_ADDRESS = 0,   // the address of the caret's row
  AREA_CHARS = 1,     // the byte's character
  AREA_HEX_HIGH = 2,  // the byte's first hex digit
  AREA_HEX_LOW = 3,   // the byte's second hex digit
};

struct RowLayout {
  int cellW = 1;         // a character's advance, at least 1
  int cellH = 1;         // a row's height, at least 1
  int bytesPerRow = 8;
  int topOffset = 0;     // the first byte of the top row
  int addressCells = 0;  // the address digits; 0 when the column is hidden
  int hexX = 0;          // the hex column's left edge (after the address and a blank)
  int charsX = 0;        // the character column's left edge
  bool showHex = true;
  bool showChars = true;

  // The columns for cells cellW wide: the hex column one blank after the
  // address (at 0 without one), three cells a byte; the characters after it.
  static RowLayout Columns(int cellW, int bytesPerRow, int addressCells, bool showHex, bool showChars) {
    RowLayout l;
    l.cellW = cellW;
    l.bytesPerRow = bytesPerRow;
    l.addressCells = addressCells;
    l.showHex = showHex;
    l.showChars = showChars;
    l.hexX = (addressCells > 0 ? addressCells + 1 : 0) * cellW;
    l.charsX = l.hexX + (showHex ? 3 * bytesPerRow * cellW : 0);
    return l;
  }

  // The left edge of column col's cell in area. The address caret sits at the
  // row's start; a byte takes three cells in hex (two digits, a blank) and one
  // in characters. Any other area is taken as the low digit.
  int CellX(int col, int area) const {
    switch (area) {
      case AREA_ADDRESS: return 0;
      case AREA_CHARS: return charsX + col * cellW;
      case AREA_HEX_HIGH: return hexX + 3 * col * cellW;
      default: return hexX + (3 * col + 1) * cellW;
    }
  }

  // The top-left pixel of offset's cell in area. An offset above the top row
  // gets a negative row (floor division), so its caret lies outside the client
  // area; wide arithmetic, so an owner's offset far beyond either edge is only
  // far outside, its y kept within int.
  platform::Point CellPos(long long offset, int area) const {
    const long long d = offset - topOffset;
    const long long q = d / bytesPerRow;
    const long long row = (d % bytesPerRow != 0 && d < 0) ? q - 1 : q;
    const int col = static_cast<int>(d - row * bytesPerRow);
    const long long y = std::clamp<long long>(row * cellH, -0x40000000, 0x3FFFFFFF);
    return {CellX(col, area), static_cast<int>(y)};
  }

  // The row under y, negative above the top (floor division).
  int RowAt(int y) const {
    const int q = y / cellH;
    return (y % cellH != 0 && y < 0) ? q - 1 : q;
  }
  long long RowStart(int row) const {
    return static_cast<long long>(topOffset) + static_cast<long long>(row) * bytesPerRow;
  }

  // The column and area under x; false past the last column. Each blank
  // belongs to a neighbour: the one before the hex column to the first high
  // digit, a byte's trailing blank to its low digit, the one before the
  // character column to the first character.
  bool ColumnAt(int x, int* col, int* area) const {
    const int c = x / cellW;
    const int hexCell = hexX / cellW;
    const int charCell = charsX / cellW;
    if (addressCells > 0 && c < addressCells) {
      *col = 0;
      *area = AREA_ADDRESS;
    } else if (showHex && c < hexCell + 3 * bytesPerRow - 1) {
      const int q = std::max(c - hexCell, 0);
      *col = q / 3;
      *area = (q % 3 == 0) ? AREA_HEX_HIGH : AREA_HEX_LOW;
    } else if (showChars && c < charCell + bytesPerRow) {
      *col = std::max(c - charCell, 0);
      *area = AREA_CHARS;
    } else {
      return false;
    }
    return true;
  }
};

}  // namespace tavro::hexedit
