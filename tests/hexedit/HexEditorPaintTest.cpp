// SPDX-License-Identifier: GPL-3.0-or-later
// What a paint draws: columns, rows, the row limit, highlighted runs and colours.
#include <cstdio>
#include <optional>

#include "HexEditorFixture.h"

using namespace tavro::hexedit;

namespace tavro::test {
namespace {

using platform::Color;
using platform::Rgb;
using platform::SysColor;

// Paints the hex editor into a recording device and checks the draw calls it leaves behind. A test
// sets the image, caret and selection, paints, then picks runs out of the last paint by column or
// by byte position. A column without highlighting is drawn with one DrawText call a row; the
// column that shows the selection is drawn with one TextOut call for each byte, so the kind and
// number of calls tell which column is highlighted. The caret's area decides that column, and
// therefore has to be set before the paint.
constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kBlack = Rgb(0, 0, 0);
// Distinct system colours, so every run shows which colours it came from.
constexpr Color kWin = Rgb(250, 250, 240);
constexpr Color kWinText = Rgb(10, 20, 30);
constexpr Color kHi = Rgb(0, 0, 200);
constexpr Color kHiText = Rgb(255, 255, 0);

class HexEditorPaint : public HexEditorTest {
 protected:
  // The window colour is close to white but not equal to it, so a run drawn in the theme's colours
  // fails a check for kWhite.
  HexEditorPaint() {
    desk->SetSysColor(SysColor::Window, kWin);
    desk->SetSysColor(SysColor::WindowText, kWinText);
    desk->SetSysColor(SysColor::Highlight, kHi);
    desk->SetSysColor(SysColor::HighlightText, kHiText);
  }

  // Text runs whose left edge is x (a column), in order.
  std::vector<DrawCall> Column(int x) {
    std::vector<DrawCall> out;
    // Reads the last paint, so the result is stale if the control has changed without painting
    // since.
    for (const DrawCall& c : wnd.LastPaint().TextRuns())
      if (c.rect.left == x) out.push_back(c);
    return out;
  }
  std::vector<std::string> ColumnTexts(int x) {
    std::vector<std::string> out;
    for (const DrawCall& c : Column(x)) out.push_back(c.text);
    return out;
  }
  // The run that draws byte k of row r in the highlighted hex column.
  std::optional<DrawCall> HexByte(int row, int k) {
    // A byte takes three cells, two digits and a space: byte 5 of row 1 is at kHexX + 15 * kCw,
    // one kCh down. A plain hex column has no TextOut calls, so the search then ends with nullopt.
    for (const DrawCall& c : wnd.LastPaint().CallsOf(DrawOp::TextOut))
      if (c.point == Point{kHexX + 3 * k * kCw, row * kCh}) return c;
    return std::nullopt;
  }
};

TEST_F(HexEditorPaint, PlainPaintDrawsThreeColumnsRowByRow) {
  Load(512);
  auto& dc = wnd.Paint();
  ASSERT_FALSE(dc.Calls().empty());
  const auto fills = dc.CallsOf(DrawOp::FillSolidRect);
  // Asserted rather than expected, because fills[0] is read next.
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, (platform::Rect{0, 0, 300, kRows * kCh}));
  EXPECT_EQ(fills[0].color, kWhite);
  EXPECT_EQ(dc.Font().face, "Courier New");
  EXPECT_EQ(dc.Font().height, -12);
  EXPECT_EQ(dc.Count(DrawOp::TextOut), 0u);  // plain rows: one call a row

  const auto addr = Column(0);
  ASSERT_EQ(addr.size(), 24u);
  EXPECT_EQ(addr[0].text, "0000");
  EXPECT_EQ(addr[1].text, "0008");
  // Row 23 starts at byte 23 * 8 = 184, which is B8.
  EXPECT_EQ(addr[23].text, "00B8");
  const auto hex = Column(kHexX);
  ASSERT_EQ(hex.size(), 24u);
  EXPECT_EQ(hex[0].text, "00 01 02 03 04 05 06 07 ");
  EXPECT_EQ(hex[5].text, "28 29 2A 2B 2C 2D 2E 2F ");
  EXPECT_EQ(hex[5].bounds.top, 5 * kCh);
  // DT_NOPREFIX keeps DrawText from taking an ampersand as the mark for an underlined letter.
  EXPECT_EQ(hex[5].format, platform::DT_SINGLELINE | platform::DT_NOPREFIX);
  const auto chars = Column(kCharsX);
  ASSERT_EQ(chars.size(), 24u);
  // Row 4 starts at byte 32, the space, and includes the ampersand, which must come out as itself.
  EXPECT_EQ(chars[4].text, " !\"#$%&'");
  EXPECT_EQ(chars[8].text, "@ABCDEFG");
  for (const DrawCall& c : dc.TextRuns()) {
    EXPECT_EQ(c.textColor, kBlack) << c.text;
    EXPECT_EQ(c.bkColor, kWhite) << c.text;
    EXPECT_EQ(c.bkMode, platform::BkMode::Opaque);
  }
}

TEST_F(HexEditorPaint, PartlyVisibleBottomRowStaysWhite) {
  // The size is set before the load because a size change alone does not remeasure; the load marks
  // the metrics dirty.
  wnd.SetClientSize(300, 5 * kCh + 9);
  Load(512);
  wnd.Paint();
  EXPECT_EQ(Column(0).size(), 5u);
  EXPECT_EQ(Column(kHexX).size(), 5u);
  EXPECT_EQ(Column(kCharsX).size(), 5u);
  // The selection covers all 512 bytes, but only the 5 whole rows of 8 may be drawn.
  ed.SetSelection(0, 512);  // the caret is on a hex digit after the load
  wnd.Paint();
  EXPECT_EQ(wnd.LastPaint().Count(DrawOp::TextOut), 5u * 8u);
}

TEST_F(HexEditorPaint, ShortLastRowIsPaddedInHexAndShortInCharacters) {
  Load(12);
  wnd.Paint();
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"0000", "0008"}));
  // The second row has four bytes, 12 characters, and is filled with spaces to the full 24. The
  // character column gets no such padding.
  EXPECT_EQ(ColumnTexts(kHexX),
            (std::vector<std::string>{"00 01 02 03 04 05 06 07 ", "08 09 0A 0B             "}));
  EXPECT_EQ(ColumnTexts(kCharsX), (std::vector<std::string>{"........", "...."}));
}

TEST_F(HexEditorPaint, OnlyPrintableBytesShowAsThemselves) {
  // The values sit on both sides of each limit: 0x20 and 0x7E are shown as themselves, 0x1F and
  // 0x7F as dots.
  Load(std::vector<std::uint8_t>{0x00, 0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0xFF});
  wnd.Paint();
  EXPECT_EQ(ColumnTexts(kCharsX), (std::vector<std::string>{".. A~..."}));
  EXPECT_EQ(ColumnTexts(kHexX), (std::vector<std::string>{"00 1F 20 41 7E 7F 80 FF "}));
}

TEST_F(HexEditorPaint, AddressesShowTheFirstFourDigits) {
  Load(0x10000 + 64);
  // The top row is 8192 - 2 = 8190, offset 0xFFF0, so the third row is the first whose address
  // needs five digits.
  ed.OnVScroll(platform::scroll::ThumbTrack, 0x10000 / 8 - 2);
  wnd.Paint();
  const auto addr = ColumnTexts(0);
  ASSERT_GE(addr.size(), 4u);
  EXPECT_EQ(addr[0], "FFF0");
  EXPECT_EQ(addr[1], "FFF8");
  EXPECT_EQ(addr[2], "1000");  // 0x10000
  EXPECT_EQ(addr[3], "1000");  // 0x10008
}

TEST_F(HexEditorPaint, HexSelectionIsOneBandPerRowAndTheRestStaysBlackOnWhite) {
  Load(64);
  // The caret's area picks the hex column as the one to show the selection.
  ed.SetCaret(3, hexedit::AREA_HEX_HIGH);
  ed.SetSelection(11, 3);  // either order
  wnd.Paint();
  auto& dc = wnd.LastPaint();
  // Rows without a selected byte are drawn byte by byte as well, not only the highlighted ones.
  EXPECT_EQ(dc.Count(DrawOp::TextOut), 64u);
  for (int i = 0; i < 64; ++i) {
    const auto c = HexByte(i / 8, i % 8);
    ASSERT_TRUE(c.has_value()) << i;
    // Two digits, a space and the terminating zero.
    char t[4];
    std::snprintf(t, sizeof t, "%02X ", i);
    EXPECT_EQ(c->text, t);
    // The larger end is exclusive: 11 and 3 highlight bytes 3 to 10, and byte 11 is plain again.
    if (i < 3) {
      EXPECT_EQ(c->textColor, kBlack) << i;
      EXPECT_EQ(c->bkColor, kWhite) << i;
    } else if (i < 11) {
      EXPECT_EQ(c->textColor, kHiText) << i;
      EXPECT_EQ(c->bkColor, kHi) << i;
    } else {
      EXPECT_EQ(c->textColor, kBlack) << i;
      EXPECT_EQ(c->bkColor, kWhite) << i;
    }
  }
  // The address column before and the character column after keep black on
  // white, whatever the theme's window colours are.
  for (const DrawCall& c : Column(0)) EXPECT_EQ(c.textColor, kBlack);
  const auto chars = Column(kCharsX);
  ASSERT_EQ(chars.size(), 8u);
  for (const DrawCall& c : chars) {
    EXPECT_EQ(c.op, DrawOp::DrawText);
    EXPECT_EQ(c.textColor, kBlack);
    EXPECT_EQ(c.bkColor, kWhite);
  }
}

TEST_F(HexEditorPaint, CharacterSelectionIsDrawnOneCharacterACall) {
  // 20 bytes make rows of 8, 8 and 4, so the character column has 20 calls and none for the empty
  // cells of the last row.
  Load(std::vector<std::uint8_t>(20, 'x'));
  ed.SetCaret(2, hexedit::AREA_CHARS);
  ed.SetSelection(2, 10);
  wnd.Paint();
  auto runs = wnd.LastPaint().CallsOf(DrawOp::TextOut);
  ASSERT_EQ(runs.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(runs[i].point, (Point{kCharsX + (i % 8) * kCw, (i / 8) * kCh})) << i;
    EXPECT_EQ(runs[i].text, "x");
    const bool sel = i >= 2 && i < 10;
    EXPECT_EQ(runs[i].bkColor, sel ? kHi : kWhite) << i;
  }
  // The hex column is plain.
  EXPECT_EQ(Column(kHexX).size(), 3u);
  for (const DrawCall& c : Column(kHexX)) EXPECT_EQ(c.op, DrawOp::DrawText);
}

TEST_F(HexEditorPaint, SelectionAboveTheTopRow) {
  Load(512);
  ed.OnVScroll(platform::scroll::ThumbTrack, 4);  // top 32
  // Offset 40 is in the second visible row, so placing the caret there does not scroll the top
  // away from 32.
  ed.SetCaret(40, hexedit::AREA_HEX_LOW);
  ed.SetSelection(5, 35);
  wnd.Paint();
  const auto first = HexByte(0, 0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->text, "20 ");
  EXPECT_EQ(first->bkColor, kHi);
  // The first visible row starts at byte 32, so the selection's end of 35 leaves 32, 33 and 34
  // highlighted and byte 35 plain.
  EXPECT_EQ(HexByte(0, 2)->bkColor, kHi);
  EXPECT_EQ(HexByte(0, 3)->bkColor, kWhite);

  ed.SetSelection(5, 20);  // ends above the top: nothing highlighted
  wnd.Paint();
  for (const DrawCall& c : wnd.LastPaint().CallsOf(DrawOp::TextOut)) {
    EXPECT_NE(c.bkColor, kHi) << c.text;
    EXPECT_EQ(c.bkColor, kWhite) << c.text;
  }
}

TEST_F(HexEditorPaint, EmptySelectionHighlightsNothing) {
  Load(16);
  ed.SetCaret(4, hexedit::AREA_HEX_HIGH);
  // With an exclusive end, equal ends hold no byte, not even the one at the caret.
  ed.SetSelection(4, 4);
  wnd.Paint();
  for (const DrawCall& c : wnd.LastPaint().TextRuns()) EXPECT_NE(c.bkColor, kHi) << c.text;
}

TEST_F(HexEditorPaint, TheSelectionShowsOnlyInTheCaretsColumn) {
  Load(16);
  ed.SetCaret(4, hexedit::AREA_HEX_HIGH);
  // Three steps select only two bytes, since a step in the hex column is one digit: from the high
  // digit of byte 4 to its low digit, then to the high and the low digit of byte 5.
  Key(platform::key::Right, true);
  Key(platform::key::Right, true);
  Key(platform::key::Right, true);  // bytes 4, 5
  wnd.Paint();
  EXPECT_EQ(HexByte(0, 4)->bkColor, kHi);
  EXPECT_EQ(HexByte(0, 5)->bkColor, kHi);
  EXPECT_EQ(HexByte(0, 6)->bkColor, kWhite);

  Key(platform::key::Tab);  // to the characters: the same selection moves there
  wnd.Paint();
  // No separate run for byte 4 means that the hex column is back to whole-row calls.
  EXPECT_FALSE(HexByte(0, 4).has_value());
  auto runs = wnd.LastPaint().CallsOf(DrawOp::TextOut);
  ASSERT_EQ(runs.size(), 16u);
  EXPECT_EQ(runs[4].bkColor, kHi);
  EXPECT_EQ(runs[6].bkColor, kWhite);

  ed.SetCaret(4, hexedit::AREA_ADDRESS);  // the address column: no highlight anywhere
  // The whole image is selected, yet with the caret among the addresses no column is drawn byte by
  // byte.
  ed.OnEditSelectAll();
  wnd.Paint();
  EXPECT_EQ(wnd.LastPaint().Count(DrawOp::TextOut), 0u);
  for (const DrawCall& c : wnd.LastPaint().TextRuns()) EXPECT_EQ(c.bkColor, kWhite);
}

TEST_F(HexEditorPaint, EveryChangeRepaintsAtOnce) {
  Load(64);
  // The test never asks for a paint after this point, so what LastPaint holds must come from the
  // control's own repaint.
  const int before = wnd.RepaintCount();
  ed.SetCaret(9, hexedit::AREA_CHARS);
  Char('Z');
  EXPECT_GT(wnd.RepaintCount(), before);
  EXPECT_NE(wnd.LastPaint().FindText("........"), nullptr);
  bool found = false;
  // Byte 9 is the second character of row 1, hence index 1. The size is tested first so that a
  // shorter run is not indexed.
  for (const DrawCall& c : wnd.LastPaint().TextRuns())
    if (c.rect.left == kCharsX && c.text.size() == 8 && c.text[1] == 'Z') found = true;
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace tavro::test
