// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's undo and redo (each edit one step, the caret kept), the
// marks of a verify's differences drawn and hovered, and selecting a match.
#include <gtest/gtest.h>

#include <algorithm>

#include "HexEditorFixture.h"

namespace tavro::test {
namespace {

using platform::Color;
using platform::Rgb;

// The shared start is 32 bytes counting up from 0 and an empty history, so each test can undo back
// to Ramp(32) without also undoing the load.
class HexEditorUndo : public HexEditorTest {
 protected:
  void SetUp() override {
    Load(32);
    ed.ImageModel().ClearHistory();  // the load itself is not what these take back
    wnd.GiveFocus();
  }
};

// Four steps are made: two typed digits, a paste and an insert. They are then undone through
// Ctrl+Z, the menu command and the direct call, which must all work on the same history.
TEST_F(HexEditorUndo, EachEditIsOneStepAndTheCaretStays) {
  ed.SetCaret(4, hexedit::AREA_HEX_HIGH);
  Type("a5");  // two digits: two steps
  desk->Clip().SetBinary({7, 8, 9});
  ed.SetCaret(10, hexedit::AREA_HEX_HIGH);
  ed.OnEditPaste();  // insert and write: one step
  ed.SetCaret(20, hexedit::AREA_HEX_HIGH);
  Key(platform::key::Insert);  // one zero byte
  std::vector<std::uint8_t> pasted = Ramp(32);
  pasted[4] = 0xA5;
  pasted.insert(pasted.begin() + 10, {7, 8, 9});
  // The expected bytes are built in the order of the edits, because the paste moves what follows
  // it: index 20 here holds the byte loaded at 17, and the zero goes in front of it.
  std::vector<std::uint8_t> inserted = pasted;
  inserted.insert(inserted.begin() + 20, 0);
  EXPECT_EQ(Bytes(), inserted);

  Char(26, true);  // Ctrl+Z
  EXPECT_EQ(Bytes(), pasted);
  EXPECT_EQ(ed.GetCaretOffset(), 20);
  ed.OnCommand(hexedit::ID_EDIT_UNDO);
  std::vector<std::uint8_t> typed = Ramp(32);
  typed[4] = 0xA5;
  EXPECT_EQ(Bytes(), typed);
  ed.OnEditUndo();
  // Each digit is its own step: byte 4 went from 04 to A4 to A5, so this undo takes back only the
  // low digit.
  EXPECT_EQ(Bytes()[4], 0xA4);
  ed.OnEditUndo();
  EXPECT_EQ(Bytes(), Ramp(32));
  EXPECT_FALSE(ed.ImageModel().IsModified());
  // Three redos bring back the two digits and the paste; the inserted zero stays undone.
  ed.OnCommand(hexedit::ID_EDIT_REDO);
  ed.OnEditRedo();
  ed.OnEditRedo();
  EXPECT_EQ(Bytes(), pasted);
}

// The selection 24 to 32 gives the insert its length of 8, so the image grows to 40 and offset 39
// is its last byte. The undo cuts it to 32, and the caret has to come back to 31, the last byte
// left.
TEST_F(HexEditorUndo, UndoingAnInsertAtTheEndKeepsTheCaretInside) {
  ed.SetCaret(31, hexedit::AREA_HEX_HIGH);
  ed.SetSelection(24, 32);
  Key(platform::key::Insert);  // 8 bytes before the last
  ed.SetCaret(39, hexedit::AREA_HEX_HIGH);
  ed.OnEditUndo();
  EXPECT_EQ(ed.GetLength(), 32);
  EXPECT_EQ(ed.GetCaretOffset(), 31);
  EXPECT_EQ(ed.GetSelStart(), -1);
}

// The typed 1 turns byte 0 from 00 into 10, and that must survive both ways of undoing while the
// editor is read-only. The step itself is kept, so undo works again once writing is allowed.
TEST_F(HexEditorUndo, ReadOnlyTakesNothingBackAndTheMenuSaysSo) {
  Type("1");
  ed.SetReadOnly(true);
  Char(26, true);
  ed.OnEditUndo();
  EXPECT_EQ(Bytes()[0], 0x10);
  ed.OnContextMenu({1, 1});
  // Looks in the menu opened last, so OnContextMenu has to run again after a change of state
  // before an item is checked.
  auto item = [&](int id) {
    const auto& items = wnd.PopupMenus().back().items;
    return std::find_if(items.begin(), items.end(), [id](const auto& i) { return i.id == id; })->enabled;
  };
  EXPECT_FALSE(item(hexedit::ID_EDIT_UNDO));
  ed.SetReadOnly(false);
  ed.OnContextMenu({1, 1});
  EXPECT_TRUE(item(hexedit::ID_EDIT_UNDO));
  EXPECT_FALSE(item(hexedit::ID_EDIT_REDO));
  // The choice is queued first because the next OnContextMenu call takes it and carries it out
  // before returning.
  wnd.QueueMenuChoice(hexedit::ID_EDIT_UNDO);
  ed.OnContextMenu({1, 1});
  EXPECT_EQ(Bytes(), Ramp(32));
  ed.OnContextMenu({1, 1});
  EXPECT_TRUE(item(hexedit::ID_EDIT_REDO));
}

// ---- the marks --------------------------------------------------------------------

constexpr Color kMark = Rgb(255, 188, 188);
constexpr Color kMarkSelected = Rgb(170, 0, 0);

class HexEditorMarks : public HexEditorTest {
 protected:
  // The chip differs from the image at 9 and 10, which are neighbours, and at 40, where the image
  // holds 28 and the chip 11.
  void SetUp() override {
    Load(64);
    std::vector<std::uint8_t> chip = Ramp(64);
    chip[9] = chip[10] = 0xEE;
    chip[40] = 0x11;
    ed.ImageModel().MarkDifferences(chip);
  }
  // The TextOut calls at a cell's place, as drawn last.
  std::vector<DrawCall> At(Point p) {
    std::vector<DrawCall> out;
    for (const DrawCall& c : wnd.LastPaint().CallsOf(DrawOp::TextOut))
      if (c.point == p) out.push_back(c);
    return out;
  }
  // A hex cell is three characters wide, two digits and a blank: offset 9 is row 1, column 1, so
  // it starts at kHexX + 3 * kCw, one row down. Both helpers count rows from offset 0 and fit only
  // an unscrolled view.
  Point HexCell(int offset) { return {kHexX + 3 * (offset % 8) * kCw, offset / 8 * kCh}; }
  Point CharCell(int offset) { return {kCharsX + (offset % 8) * kCw, offset / 8 * kCh}; }
};

TEST_F(HexEditorMarks, MarkedBytesAreDrawnInBothColumnsAndTheRestIsPlain) {
  wnd.Paint();
  for (int offset : {9, 10, 40}) {
    for (Point p : {HexCell(offset), CharCell(offset)}) {
      const auto calls = At(p);
      ASSERT_EQ(calls.size(), 1u) << offset;
      EXPECT_EQ(calls[0].bkColor, kMark) << offset;
      EXPECT_EQ(calls[0].textColor, Rgb(0, 0, 0));
    }
  }
  EXPECT_EQ(At(HexCell(9))[0].text, "09");
  // Three marked bytes in two columns make six calls, so 9 and 10 are drawn separately and no
  // unmarked byte is drawn this way.
  EXPECT_EQ(wnd.LastPaint().Count(DrawOp::TextOut), 6u);
}

TEST_F(HexEditorMarks, InsideTheSelectionTheMarkIsDarkWithWhiteDigits) {
  ed.SetCaret(8, hexedit::AREA_HEX_HIGH);
  // The end is exclusive: 8 and 9 are selected, while 10 keeps the light mark.
  ed.SetSelection(8, 10);
  wnd.Paint();
  const auto selected = At(HexCell(9));
  ASSERT_FALSE(selected.empty());
  // A cell may be drawn more than once in a paint; the last call is the one left showing.
  EXPECT_EQ(selected.back().bkColor, kMarkSelected);
  EXPECT_EQ(selected.back().textColor, Rgb(255, 255, 255));
  EXPECT_EQ(At(HexCell(10)).back().bkColor, kMark);
  EXPECT_EQ(At(CharCell(9)).back().bkColor, kMark);  // the selection shows in the caret's column only
}

TEST_F(HexEditorMarks, TypingOverAMarkedByteUnmarksItAndRepaints) {
  ed.SetCaret(9, hexedit::AREA_HEX_HIGH);
  wnd.GiveFocus();
  const int paints = wnd.PaintCount();
  // Typing 0 over the high digit of 09 leaves the value as it was, and the chip still holds EE,
  // yet the write alone removes the mark. Its neighbour at 10 keeps its own.
  Type("0");
  EXPECT_GT(wnd.PaintCount(), paints);
  wnd.Paint();
  EXPECT_TRUE(At(HexCell(9)).empty());
  EXPECT_EQ(At(HexCell(10)).size(), 1u);
}

TEST_F(HexEditorMarks, HoveringAMarkedByteShowsTheChipsValueAndTheImages) {
  wnd.Paint();
  // The tip is read after a mouse move, so a change to the marks is checked by moving again.
  auto hover = [&](Point p) {
    ed.OnMouseMove(0, p);
    return wnd.ToolTip();
  };
  EXPECT_EQ(hover({HexCell(9).x + 3, HexCell(9).y + 5}), "芯片: EE  数据: 09");
  EXPECT_EQ(hover({CharCell(40).x + 2, CharCell(40).y + 5}), "芯片: 11  数据: 28");
  EXPECT_EQ(hover({HexCell(11).x + 3, HexCell(11).y + 5}), "");
  EXPECT_EQ(hover({2, 5}), "");  // the address column
  ed.ImageModel().ClearDifferences();
  EXPECT_EQ(hover({HexCell(9).x + 3, HexCell(9).y + 5}), "");
}

TEST_F(HexEditorMarks, SelectBytesPutsTheCaretOnTheMatchAndScrolls) {
  Load(4096);
  ed.SelectBytes(3000, 3004);
  EXPECT_EQ(ed.GetCaretOffset(), 3000);
  EXPECT_EQ(ed.GetSelStart(), 3000);
  EXPECT_EQ(ed.GetSelEnd(), 3004);
  // Together these two checks say that the row of offset 3000 lies within the page, with 8 bytes
  // to a row.
  EXPECT_LE(ed.GetTopOffset(), 3000);
  EXPECT_GT(ed.GetTopOffset() + 8 * ed.GetRowsPerPage(), 3000);
}

}  // namespace
}  // namespace tavro::test
