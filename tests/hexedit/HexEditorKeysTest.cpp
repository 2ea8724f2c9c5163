// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard: navigation with and without Shift/Ctrl, Tab, Insert, Delete,
// typing, Backspace and the Ctrl shortcuts.
#include "HexEditorFixture.h"

using namespace tavro::hexedit;

namespace tavro::test {
namespace {

using namespace platform;

// The result of OnKeyDown tells whether the editor took the key. The keys run one after another on
// the same image without a reload, so each must be taken whatever the earlier ones left behind.
TEST_F(HexEditorTest, OnlyTheTableKeysAreTaken) {
  Load(64);
  for (int vk : {key::Left, key::Right, key::Up, key::Down, key::PageUp, key::PageDown, key::Home, key::End, key::Tab,
                 key::Insert, key::Delete})
    EXPECT_TRUE(Key(vk)) << vk;
  // The int braces give the list a single element type, which the loop needs to deduce it; 'A' and
  // '0' alone would be char. Backspace is refused here because it works through OnChar, as the
  // typing tests show.
  for (int vk : {int{key::Backspace}, int{key::Enter}, int{key::Escape}, int{key::Shift}, int{key::Control}, int{key::F6}, int{'A'}, int{'0'}, int{' '}})
    EXPECT_FALSE(Key(vk)) << vk;
}

// ---- moves -------------------------------------------------------------------------

struct KeyCase {
  // Becomes the last part of the test's name, so it must be unique in its suite and hold only
  // letters, digits or underscores.
  const char* name;
  int length;
  CaretArea area;
  int offset;
  int vk;
  bool ctrl;
  int toOffset;
  // Offset of the first byte shown after the key, counted in bytes and not in rows.
  int toTop;
};

class HexEditorKey : public HexEditorTest, public ::testing::WithParamInterface<KeyCase> {};

// The selection is set after the caret, so the key alone has to clear it. A key that cannot move
// the caret, as in DownLastRow, must still be taken and still clear the selection.
TEST_P(HexEditorKey, MovesTheCaretAndClearsTheSelection) {
  const KeyCase& c = GetParam();
  Load(c.length);
  ed.SetCaret(c.offset, c.area);
  ed.SetSelection(1, 3);
  EXPECT_TRUE(Key(c.vk, false, c.ctrl));
  EXPECT_EQ(ed.GetCaretOffset(), c.toOffset);
  EXPECT_EQ(ed.GetTopOffset(), c.toTop);
  EXPECT_EQ(ed.GetSelStart(), -1);
  EXPECT_EQ(ed.GetSelEnd(), -1);
}

// A row holds 8 bytes and the view 24 rows, or 192 bytes. Up from 5 goes to 0, while Down from 53
// stays because 61 is past the last byte, 59, even though a shorter row lies below. Ctrl+End on
// 512 bytes: 64 rows - 24 = 40, so the top is 320. PageDown adds 192 to the top and leaves the
// caret offset alone, then steps one row toward a caret outside the view: 192 - 8 = 184 for byte
// 10, which is above, and 192 + 8 = 200 for byte 400, which is below.
INSTANTIATE_TEST_SUITE_P(
    Keys, HexEditorKey,
    ::testing::Values(
        KeyCase{"Left", 64, hexedit::AREA_CHARS, 9, key::Left, false, 8, 0},
        KeyCase{"Right", 64, hexedit::AREA_CHARS, 9, key::Right, false, 10, 0},
        KeyCase{"Up", 64, hexedit::AREA_CHARS, 9, key::Up, false, 1, 0},
        KeyCase{"UpFirstRow", 64, hexedit::AREA_CHARS, 5, key::Up, false, 0, 0},
        KeyCase{"Down", 64, hexedit::AREA_CHARS, 9, key::Down, false, 17, 0},
        KeyCase{"DownLastRow", 60, hexedit::AREA_CHARS, 53, key::Down, false, 53, 0},
        KeyCase{"HomeRow", 64, hexedit::AREA_CHARS, 13, key::Home, false, 8, 0},
        KeyCase{"CtrlHome", 512, hexedit::AREA_CHARS, 300, key::Home, true, 0, 0},
        KeyCase{"EndFullRow", 64, hexedit::AREA_CHARS, 9, key::End, false, 15, 0},
        KeyCase{"EndPartialRow", 61, hexedit::AREA_CHARS, 57, key::End, false, 60, 0},
        KeyCase{"CtrlEndFits", 61, hexedit::AREA_CHARS, 3, key::End, true, 60, 0},
        KeyCase{"CtrlEnd512", 512, hexedit::AREA_CHARS, 3, key::End, true, 511, 320},
        KeyCase{"CtrlEnd503", 503, hexedit::AREA_CHARS, 3, key::End, true, 502, 312},
        // (505 + 4) / 8 - 24 = 39 rows leaves byte 504 below the view: one row more.
        KeyCase{"CtrlEnd505", 505, hexedit::AREA_CHARS, 3, key::End, true, 504, 320},
        KeyCase{"PageDownKeepsOffset", 512, hexedit::AREA_CHARS, 10, key::PageDown, false, 10, 184},
        KeyCase{"PageDownNearEnd", 512, hexedit::AREA_CHARS, 400, key::PageDown, false, 400, 200},
        KeyCase{"PageUpAtTop", 512, hexedit::AREA_CHARS, 10, key::PageUp, false, 10, 0},
        KeyCase{"HexRight", 64, hexedit::AREA_HEX_LOW, 9, key::Right, false, 10, 0},
        KeyCase{"HexLeft", 64, hexedit::AREA_HEX_HIGH, 9, key::Left, false, 8, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// PageDown gives 192 - 8 = 184. PageUp would then give 184 - 192, which is below zero, so the top
// stops at 0 and the view is back where it began.
TEST_F(HexEditorTest, PageDownThenPageUpLeavesTheCaretWhereItWas) {
  Load(512);
  ed.SetCaret(10, hexedit::AREA_HEX_HIGH);
  Key(key::PageDown);
  EXPECT_EQ(ed.GetTopOffset(), 184);
  EXPECT_EQ(ed.GetCaretOffset(), 10);
  // Byte 10 is in row 1 and the view now starts at row 23, so the window's caret is hidden while
  // the editor keeps its offset.
  EXPECT_FALSE(wnd.Caret().Visible());
  Key(key::PageUp);
  EXPECT_EQ(ed.GetTopOffset(), 0);
  EXPECT_TRUE(wnd.Caret().Visible());
  // Byte 10 is the third byte of the second row; a byte takes three cells in the hex column (two
  // digits and a space), hence 2 * 3 = 6 cells.
  EXPECT_EQ((Point{wnd.Caret().x, wnd.Caret().y}), (Point{kHexX + 6 * kCw, kCh}));
}

// The top offset is capped at length minus one page: 500 - 192 = 308. The second PageDown would
// reach 200 + 192 = 392 and is cut to 308; byte 450 is then in view, so no step toward the caret
// follows.
TEST_F(HexEditorTest, PageDownStopsAtTheLastTopOffset) {
  Load(500);
  ed.SetCaret(450, hexedit::AREA_CHARS);
  Key(key::PageDown);
  EXPECT_EQ(ed.GetTopOffset(), 200);  // 192, then one row toward the caret
  Key(key::PageDown);
  EXPECT_EQ(ed.GetTopOffset(), 308);  // not a multiple of 8
  wnd.Paint();
  // Rows start at the top offset itself even when it is not a multiple of 8: 308 is 0x134, and the
  // ramp's byte there is 308 - 256 = 0x34.
  EXPECT_NE(wnd.LastPaint().FindText("0134"), nullptr);
  EXPECT_NE(wnd.LastPaint().FindText("34 35 36 37 38 39 3A 3B "), nullptr);
  // The top is already at its cap, so this PageDown can only make the step toward the caret: 308 -
  // 8 = 300.
  ed.SetCaret(250, hexedit::AREA_CHARS);
  Key(key::PageDown);
  EXPECT_EQ(ed.GetTopOffset(), 300);  // caret above: one row back toward it
  EXPECT_EQ(ed.GetCaretOffset(), 250);
}

TEST_F(HexEditorTest, KeysInTheAddressColumnMoveNothingOnScreen) {
  Load(64);
  ed.SetCaret(16, hexedit::AREA_ADDRESS);
  const Point pos = ed.GetCaretPos();
  // A copy, so the loop compares with the caret's place before the first key and not with its
  // present one.
  const auto caret = wnd.Caret();
  for (int vk : {key::Left, key::Right, key::Up, key::Down, key::Home, key::End}) {
    Key(vk);
    EXPECT_EQ(ed.GetCaretPos(), pos) << vk;
    EXPECT_EQ(wnd.Caret().x, caret.x);
    EXPECT_EQ(wnd.Caret().y, caret.y);
  }
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_ADDRESS);
}

// ---- Shift moves ----------------------------------------------------------------------

TEST_F(HexEditorTest, ShiftRightSelectsTheByteUnderTheHexCaret) {
  // In the hex column Right moves by one digit, and the selection's end becomes the caret's byte
  // plus one: from the high digit of 4 to its low digit gives end 5, then on to byte 5 gives end
  // 6. Left adds nothing, so returning to byte 4 leaves start and end both 4, an empty selection.
  Load(64);
  ed.SetCaret(4, hexedit::AREA_HEX_HIGH);
  Key(key::Right, true);
  EXPECT_EQ(ed.GetSelStart(), 4);
  EXPECT_EQ(ed.GetSelEnd(), 5);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_LOW);
  EXPECT_EQ(ed.GetCaretOffset(), 4);
  Key(key::Right, true);
  EXPECT_EQ(ed.GetSelEnd(), 6);  // bytes 4 and 5
  EXPECT_EQ(ed.GetCaretOffset(), 5);
  Key(key::Left, true);  // back to byte 4's low digit: Left ends at the caret itself
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_LOW);
  EXPECT_EQ(ed.GetSelStart(), 4);
  EXPECT_EQ(ed.GetSelEnd(), 4);
}

struct ShiftCase {
  const char* name;
  CaretArea area;
  int offset;
  int vk;
  bool ctrl;
  // The end is exclusive: 4 to 6 covers bytes 4 and 5.
  int selEnd;
};

class HexEditorShiftKey : public HexEditorTest, public ::testing::WithParamInterface<ShiftCase> {};

// With no selection yet, the caret's offset before the move becomes the anchor, and the end
// follows from where the caret lands.
TEST_P(HexEditorShiftKey, SetsTheAnchorThenTheEnd) {
  const ShiftCase& c = GetParam();
  Load(512);
  ed.SetCaret(c.offset, c.area);
  EXPECT_TRUE(Key(c.vk, true, c.ctrl));
  EXPECT_EQ(ed.GetSelStart(), c.offset);
  EXPECT_EQ(ed.GetSelEnd(), c.selEnd);
}

// Only Right and Down in the hex column put the end one past the caret's byte: Down from 20 lands
// on 28 and gives 29, but 28 in the character column. Left, Up, Home and End use the caret's
// offset itself. The page keys do not move the caret, so start and end are both 30.
INSTANTIATE_TEST_SUITE_P(
    Keys, HexEditorShiftKey,
    ::testing::Values(ShiftCase{"LeftChars", hexedit::AREA_CHARS, 4, key::Left, false, 3},
                      ShiftCase{"RightChars", hexedit::AREA_CHARS, 4, key::Right, false, 5},
                      ShiftCase{"RightHexLow", hexedit::AREA_HEX_LOW, 4, key::Right, false, 6},
                      ShiftCase{"UpHex", hexedit::AREA_HEX_HIGH, 20, key::Up, false, 12},
                      ShiftCase{"DownHex", hexedit::AREA_HEX_HIGH, 20, key::Down, false, 29},
                      ShiftCase{"DownChars", hexedit::AREA_CHARS, 20, key::Down, false, 28},
                      ShiftCase{"HomeHex", hexedit::AREA_HEX_HIGH, 21, key::Home, false, 16},
                      ShiftCase{"EndHex", hexedit::AREA_HEX_HIGH, 21, key::End, false, 23},
                      ShiftCase{"CtrlHome", hexedit::AREA_HEX_LOW, 300, key::Home, true, 0},
                      ShiftCase{"CtrlEnd", hexedit::AREA_CHARS, 30, key::End, true, 511},
                      ShiftCase{"PageDown", hexedit::AREA_CHARS, 30, key::PageDown, false, 30},
                      ShiftCase{"PageUp", hexedit::AREA_CHARS, 30, key::PageUp, false, 30}),
    [](const ::testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

// The view is scrolled down and the caret set far from the start, so the zeros checked below must
// come from the key and not from Load.
TEST_F(HexEditorTest, CtrlHomeShowsTheTopRow) {
  Load(512);
  ed.OnVScroll(scroll::ThumbTrack, 30);
  ed.SetCaret(300, hexedit::AREA_CHARS);
  Key(key::Home, false, true);
  EXPECT_EQ(ed.GetTopOffset(), 0);
  EXPECT_EQ(ed.GetCaretOffset(), 0);
  EXPECT_TRUE(wnd.Caret().Visible());
}

// ---- Tab, Insert, Delete -----------------------------------------------------------------

TEST_F(HexEditorTest, TabSwitchesBetweenHexAndCharacters) {
  Load(64);
  ed.SetCaret(9, hexedit::AREA_ADDRESS);
  ed.SetSelection(2, 6);
  Key(key::Tab);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_HIGH);
  EXPECT_EQ(ed.GetCaretPos(), (Point{kHexX + 3 * kCw, kCh}));
  Key(key::Tab, true);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_CHARS);
  EXPECT_EQ(ed.GetCaretPos(), (Point{kCharsX + kCw, kCh}));
  // Moves to byte 10 first, so the way back to the hex column is tried after a move inside the
  // character column.
  Key(key::Right);
  Key(key::Tab);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_HIGH);
  ed.SetCaret(10, hexedit::AREA_HEX_LOW);
  Key(key::Tab);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_CHARS);
  EXPECT_EQ(ed.GetCaretOffset(), 10);
}

// Moving the caret alone needs no repaint, but a selection is drawn differently depending on the
// active column, so its highlight must be redrawn in both directions.
TEST_F(HexEditorTest, TabWithASelectionRepaintsSoTheHighlightMovesWhole) {
  Load(64);
  ed.SetCaret(9, hexedit::AREA_HEX_HIGH);
  int before = wnd.RepaintCount();
  Key(key::Tab);  // no selection: nothing to move
  EXPECT_EQ(wnd.RepaintCount(), before);
  ed.SetSelection(2, 6);
  // Counted afresh, so that a repaint made by SetSelection itself is not taken for one made by
  // Tab.
  before = wnd.RepaintCount();
  Key(key::Tab);
  EXPECT_EQ(wnd.RepaintCount(), before + 1);
  Key(key::Tab);
  EXPECT_EQ(wnd.RepaintCount(), before + 2);
}

TEST_F(HexEditorTest, TabKeepsTheSelection) {
  Load(64);
  ed.SetCaret(9, hexedit::AREA_HEX_HIGH);
  ed.SetSelection(2, 6);
  Key(key::Tab);
  EXPECT_EQ(ed.GetSelStart(), 2);
  EXPECT_EQ(ed.GetSelEnd(), 6);
  EXPECT_EQ(ed.GetCaretOffset(), 9);
}

struct InsertCase {
  const char* name;
  int selStart, selEnd;
  // Number of zero bytes expected at the caret.
  int inserted;
};

class HexEditorInsert : public HexEditorTest, public ::testing::WithParamInterface<InsertCase> {};

// Insert puts its zeros at the caret, byte 10, and not at the selection; the selection only
// supplies the count and is then cleared. With 3 to 8 that is 8 - 3 = 5 bytes, and the image grows
// from 32 to 37.
TEST_P(HexEditorInsert, CountsEndMinusAnchor) {
  const InsertCase& c = GetParam();
  Load(32);
  ed.SetCaret(10, hexedit::AREA_HEX_HIGH);
  ed.SetSelection(c.selStart, c.selEnd);
  Key(key::Insert);
  std::vector<std::uint8_t> expect = Ramp(32);
  expect.insert(expect.begin() + 10, static_cast<std::size_t>(c.inserted), 0);
  EXPECT_EQ(Bytes(), expect);
  EXPECT_EQ(ed.GetCaretOffset(), 10);  // now on the first inserted byte
  EXPECT_EQ(ed.GetSelStart(), -1);
  EXPECT_EQ(ed.GetSelEnd(), -1);
}

// A difference of zero or less counts as one byte: 3 - 8, 4 - 4 and an end of -1 all insert a
// single zero.
INSTANTIATE_TEST_SUITE_P(Counts, HexEditorInsert,
                         ::testing::Values(InsertCase{"NoSelection", -1, -1, 1},
                                           InsertCase{"LeftToRight5", 3, 8, 5},
                                           InsertCase{"RightToLeft", 8, 3, 1},
                                           InsertCase{"Empty", 4, 4, 1},
                                           InsertCase{"AnchorOnly", 4, -1, 1}),
                         [](const ::testing::TestParamInfo<InsertCase>& info) {
                           return std::string(info.param.name);
                         });

// Delete only moves the caret, and only when there is a selection. The selection runs backwards
// here to show that the caret goes to the anchor, 20, and not to the lower offset, 14; the
// selection itself stays.
TEST_F(HexEditorTest, DeleteChangesNoByte) {
  Load(32);
  ed.SetCaret(10, hexedit::AREA_CHARS);
  Key(key::Delete);
  EXPECT_EQ(Bytes(), Ramp(32));
  EXPECT_EQ(ed.GetCaretOffset(), 10);
  ed.SetSelection(20, 14);
  Key(key::Delete);  // with a selection: the caret goes to the anchor
  EXPECT_EQ(Bytes(), Ramp(32));
  EXPECT_EQ(ed.GetCaretOffset(), 20);
  EXPECT_EQ(ed.GetSelStart(), 20);
  EXPECT_EQ(ed.GetSelEnd(), 14);
}

// ---- typing ---------------------------------------------------------------------------------

TEST_F(HexEditorTest, TypedDigitsFillHighThenLowNibble) {
  Load(16);
  ed.SetCaret(4, hexedit::AREA_HEX_HIGH);
  Type("a5");
  EXPECT_EQ(Bytes()[4], 0xA5);
  EXPECT_EQ(ed.GetCaretOffset(), 5);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_HIGH);
  Type("09f");
  EXPECT_EQ(Bytes()[5], 0x09);
  EXPECT_EQ(Bytes()[6], 0xF6);
}

TEST_F(HexEditorTest, OnlyLowerCaseHexLettersAreDigits) {
  Load(16);
  ed.SetCaret(4, hexedit::AREA_HEX_HIGH);
  ed.SetSelection(1, 3);
  for (const char* text : {"A", "F", "g", "G", " ", "\r", "\x1b"}) Type(text);
  EXPECT_EQ(Bytes(), Ramp(16));
  EXPECT_EQ(ed.GetSelStart(), -1);  // still clears the selection
  EXPECT_EQ(ed.GetCaretOffset(), 4);
}

// After the low digit of the last byte there is no next byte, so the caret returns to the same
// byte's high digit and the image does not grow: 0x0F, 0x03, 0xC3, 0xCD.
TEST_F(HexEditorTest, DigitsOnTheLastByteKeepOverwritingIt) {
  Load(16);
  ed.SetCaret(15, hexedit::AREA_HEX_LOW);
  Type("3");
  EXPECT_EQ(Bytes()[15], 0x03);
  EXPECT_EQ(ed.GetCaretOffset(), 15);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_HIGH);
  Type("c");
  EXPECT_EQ(Bytes()[15], 0xC3);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_LOW);
  Type("d");
  EXPECT_EQ(Bytes()[15], 0xCD);
  EXPECT_EQ(ed.GetLength(), 16);
}

// Control codes are stored like letters here, and Ctrl+A is no shortcut, so its code 1 is stored
// too. Seven characters from offset 2 fill bytes 2 to 8 and leave the caret on 9.
TEST_F(HexEditorTest, CharacterColumnStoresEveryCode) {
  Load(16);
  ed.SetCaret(2, hexedit::AREA_CHARS);
  // The space ends the hex escape, so the string holds code 0x1B and then a space.
  Type("Hi\r\x1b ");
  Char(1, true);      // Ctrl+A
  Char(0x4E2D);       // the low 8 bits of a wide code
  auto b = Bytes();
  EXPECT_EQ(b[2], 'H');
  EXPECT_EQ(b[3], 'i');
  EXPECT_EQ(b[4], 0x0D);
  EXPECT_EQ(b[5], 0x1B);
  EXPECT_EQ(b[6], ' ');
  EXPECT_EQ(b[7], 0x01);
  EXPECT_EQ(b[8], 0x2D);
  EXPECT_EQ(ed.GetCaretOffset(), 9);

  ed.SetCaret(15, hexedit::AREA_CHARS);
  // The caret cannot pass the last byte, so y overwrites x.
  Type("xy");
  EXPECT_EQ(Bytes()[15], 'y');
  EXPECT_EQ(ed.GetCaretOffset(), 15);
  EXPECT_EQ(ed.GetLength(), 16);
}

// Like a rejected hex letter, a character typed here stores nothing but still clears the
// selection.
TEST_F(HexEditorTest, TheAddressColumnTakesNoCharacter) {
  Load(16);
  ed.SetCaret(8, hexedit::AREA_ADDRESS);
  ed.SetSelection(1, 3);
  Type("a1Z");
  EXPECT_EQ(Bytes(), Ramp(16));
  EXPECT_EQ(ed.GetSelStart(), -1);
}

// Backspace goes back a whole byte and keeps the digit: from the low digit of 6 to the low digit
// of 5. At byte 0 it stays put.
TEST_F(HexEditorTest, BackspaceMovesBackAndRemovesNothing) {
  Load(16);
  ed.SetCaret(0, hexedit::AREA_HEX_LOW);
  Char('\b');
  EXPECT_EQ(ed.GetCaretOffset(), 0);
  ed.SetCaret(6, hexedit::AREA_HEX_LOW);
  ed.SetSelection(2, 4);
  Char('\b');
  EXPECT_EQ(ed.GetCaretOffset(), 5);
  EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_HEX_LOW);
  EXPECT_EQ(ed.GetSelStart(), 2);  // the selection stays
  EXPECT_EQ(Bytes(), Ramp(16));
  // Byte 5 starts 5 * 3 = 15 cells into the hex column, and its low digit is one cell further.
  EXPECT_EQ(ed.GetCaretPos(), (Point{kHexX + 16 * kCw, 0}));
}

// The column switch belongs to the Tab key in OnKeyDown; if code 9 were stored as well, a Tab
// press that also arrives as a character would overwrite a byte.
TEST_F(HexEditorTest, TabCharacterIsIgnored) {
  Load(16);
  ed.SetCaret(3, hexedit::AREA_CHARS);
  Char('\t');
  EXPECT_EQ(Bytes(), Ramp(16));
  EXPECT_EQ(ed.GetCaretOffset(), 3);
}

TEST_F(HexEditorTest, CtrlShortcuts) {
  Load(16);
  ed.SetCaret(2, hexedit::AREA_HEX_HIGH);
  // A known single text item, so that a copy, which leaves two items, can be told from no copy.
  desk->Clip().SetText("q");
  Char(3, true);  // Ctrl+C without a selection: nothing
  EXPECT_EQ(desk->Clip().Items().size(), 1u);
  Char(24, true);  // Ctrl+X without a selection: nothing
  EXPECT_EQ(desk->Clip().Items().size(), 1u);

  ed.SetSelection(2, 4);
  Char(3, true);
  auto items = desk->Clip().Items();
  ASSERT_EQ(items.size(), 2u);
  // The first item holds the raw bytes, with the selection's end, 4, left out.
  EXPECT_EQ(items[0].data, (std::vector<std::uint8_t>{2, 3}));

  // Replaces what Ctrl+C left, so the bytes found next must come from Ctrl+X.
  desk->Clip().SetText("q");
  Char(24, true);  // Ctrl+X copies and removes nothing
  EXPECT_EQ(desk->Clip().Items()[0].data, (std::vector<std::uint8_t>{2, 3}));
  EXPECT_EQ(Bytes(), Ramp(16));
  EXPECT_EQ(ed.GetSelStart(), 2);

  ed.ImageModel().ClearHistory();
  Char(26, true);  // Ctrl+Z with nothing to take back: nothing
  EXPECT_EQ(Bytes(), Ramp(16));
  EXPECT_EQ(ed.GetSelStart(), 2);

  // Pasting inserts and overwrites nothing: the old bytes 2 and 3 move up behind the pasted pair,
  // and the image grows to 18 bytes.
  Char(22, true);  // Ctrl+V: the two bytes go in at the selection's start
  std::vector<std::uint8_t> expect = Ramp(16);
  expect.insert(expect.begin() + 2, {2, 3});
  EXPECT_EQ(Bytes(), expect);

  // The state of the Ctrl key, not the code alone, makes a shortcut.
  Char(3);  // without Ctrl code 3 is a character (in hex: rejected)
  EXPECT_EQ(Bytes(), expect);
}

}  // namespace
}  // namespace tavro::test

namespace tavro::test {
namespace {

using namespace platform;

// Each round loads anew because Insert lengthens the image. With no selection Insert adds one zero
// at byte 5, Delete then changes nothing, and Tab goes from the low hex digit to the characters.
TEST_F(HexEditorTest, ShiftAndCtrlChangeNothingForTabInsertAndDelete) {
  for (auto [shift, ctrl] : {std::pair{true, false}, {false, true}, {true, true}}) {
    Load(16);
    ed.SetCaret(5, hexedit::AREA_HEX_LOW);
    Key(key::Insert, shift, ctrl);
    EXPECT_EQ(ed.GetLength(), 17);
    EXPECT_EQ(Bytes()[5], 0);
    Key(key::Delete, shift, ctrl);
    EXPECT_EQ(ed.GetLength(), 17);
    EXPECT_EQ(ed.GetCaretOffset(), 5);
    Key(key::Tab, shift, ctrl);
    EXPECT_EQ(ed.GetCaretArea(), hexedit::AREA_CHARS);
    // Shift starts a selection only with the moving keys, so no anchor may be set here.
    EXPECT_EQ(ed.GetSelStart(), -1);
  }
}

}  // namespace
}  // namespace tavro::test
