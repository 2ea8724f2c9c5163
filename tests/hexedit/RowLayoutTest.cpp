// SPDX-License-Identifier: GPL-3.0-or-later
// The row geometry: where the columns start, where a byte's cell lies and
// which byte and digit a pixel falls on, with 7 x 14 pixel cells.
#include <gtest/gtest.h>

#include "hexedit/RowLayout.h"

namespace tavro::test {
namespace {

using hexedit::AREA_ADDRESS;
using hexedit::AREA_CHARS;
using hexedit::AREA_HEX_HIGH;
using hexedit::AREA_HEX_LOW;
using hexedit::RowLayout;

constexpr int kCw = 7, kCh = 14;

RowLayout Standard(int topOffset = 0) {
  RowLayout l = RowLayout::Columns(kCw, 8, 4, true, true);
  l.cellH = kCh;
  l.topOffset = topOffset;
  return l;
}

TEST(RowLayout, ColumnsStartAfterTheAddressAndTheHexBytes) {
  struct Case {
    int addressCells;
    bool showHex;
    int hexCell, charsCell;
  } const cases[] = {
      {4, true, 5, 29},   // the program's settings: a row is 37 cells wide
      {8, true, 9, 33},   // wide addresses
      {0, true, 0, 24},   // no address column: no blank either
      {4, false, 5, 5},   // no hex column: the characters take its place
  };
  for (const Case& c : cases) {
    const RowLayout l = RowLayout::Columns(kCw, 8, c.addressCells, c.showHex, true);
    EXPECT_EQ(l.hexX, c.hexCell * kCw) << c.addressCells << " " << c.showHex;
    EXPECT_EQ(l.charsX, c.charsCell * kCw) << c.addressCells << " " << c.showHex;
  }
}

// Every cell of a row, from the left: which byte and area a click in it hits.
TEST(RowLayout, EachCellBelongsToOneByteAndArea) {
  struct Case {
    int cell;
    bool hit;
    int col, area;
  } const cases[] = {
      {0, true, 0, AREA_ADDRESS},  {3, true, 0, AREA_ADDRESS},
      {4, true, 0, AREA_HEX_HIGH},  // the blank after the address: the first high digit
      {5, true, 0, AREA_HEX_HIGH},  {6, true, 0, AREA_HEX_LOW},
      {7, true, 0, AREA_HEX_LOW},   // a byte's trailing blank: its low digit
      {8, true, 1, AREA_HEX_HIGH},  {26, true, 7, AREA_HEX_HIGH}, {27, true, 7, AREA_HEX_LOW},
      {28, true, 0, AREA_CHARS},    // the blank before the characters: the first one
      {29, true, 0, AREA_CHARS},    {36, true, 7, AREA_CHARS},
      {37, false, 0, 0},            // past the row
  };
  const RowLayout l = Standard();
  for (const Case& c : cases) {
    for (int dx : {0, kCw - 1}) {
      int col = -1, area = -1;
      ASSERT_EQ(l.ColumnAt(c.cell * kCw + dx, &col, &area), c.hit) << "cell " << c.cell;
      if (!c.hit) continue;
      EXPECT_EQ(col, c.col) << "cell " << c.cell;
      EXPECT_EQ(area, c.area) << "cell " << c.cell;
    }
  }
}

// A click lands where the caret is drawn, in every layout the settings allow.
TEST(RowLayout, AClickOnADrawnCellHitsThatCell) {
  for (int addressCells : {4, 8, 0}) {
    for (bool showHex : {true, false}) {
      RowLayout l = RowLayout::Columns(kCw, 8, addressCells, showHex, true);
      l.cellH = kCh;
      for (int area : {AREA_CHARS, AREA_HEX_HIGH, AREA_HEX_LOW}) {
        if (!showHex && area != AREA_CHARS) continue;
        for (int col = 0; col < 8; ++col) {
          int hitCol = -1, hitArea = -1;
          ASSERT_TRUE(l.ColumnAt(l.CellX(col, area) + kCw / 2, &hitCol, &hitArea));
          EXPECT_EQ(hitCol, col) << addressCells << " " << showHex << " area " << area;
          EXPECT_EQ(hitArea, area) << addressCells << " " << showHex << " col " << col;
        }
      }
    }
  }
}

TEST(RowLayout, ACellLiesInTheRowAndColumnOfItsOffset) {
  struct Case {
    long long offset;
    int area;
    int x, y;
  } const cases[] = {
      {16, AREA_HEX_HIGH, 5 * kCw, 0},         // the top row's first byte
      {23, AREA_HEX_LOW, (5 + 21 + 1) * kCw, 0},
      {24, AREA_CHARS, 29 * kCw, kCh},         // the next row
      {17, AREA_ADDRESS, 0, 0},                // the address caret: the row's start
      {15, AREA_HEX_HIGH, (5 + 21) * kCw, -kCh},  // above the top: a negative row
      {8, AREA_CHARS, 29 * kCw, -kCh},
      {0, AREA_CHARS, 29 * kCw, -2 * kCh},
      {16 + 8LL * 0x10000000, AREA_CHARS, 29 * kCw, 0x3FFFFFFF},  // far below: kept within int
      {-8LL * 0x10000000, AREA_CHARS, 29 * kCw, -0x40000000},     // far above
  };
  const RowLayout l = Standard(16);
  for (const Case& c : cases) {
    const platform::Point p = l.CellPos(c.offset, c.area);
    EXPECT_EQ(p.x, c.x) << c.offset;
    EXPECT_EQ(p.y, c.y) << c.offset;
  }
}

TEST(RowLayout, RowsCountFromTheTopAndDownwardAbove) {
  struct Case {
    int y, row;
    long long start;
  } const cases[] = {
      {0, 0, 16}, {13, 0, 16}, {14, 1, 24}, {-1, -1, 8}, {-14, -1, 8}, {-15, -2, 0},
  };
  const RowLayout l = Standard(16);
  for (const Case& c : cases) {
    EXPECT_EQ(l.RowAt(c.y), c.row) << c.y;
    EXPECT_EQ(l.RowStart(l.RowAt(c.y)), c.start) << c.y;
  }
}

}  // namespace
}  // namespace tavro::test
