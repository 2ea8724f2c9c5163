// SPDX-License-Identifier: GPL-3.0-or-later
// Edit commands, the clipboard forms, paste positions, the context menu and
// the read-only image.
#include <climits>

#include "HexEditorFixture.h"

using namespace tavro::hexedit;

namespace tavro::test {
namespace {

using namespace platform;
using platform::fake::PopupMenuCall;

// A clipboard text block as the editor offers it: the characters plus the closing NUL, so
// Text("AB..") is five bytes and Text("") is still one.
std::vector<std::uint8_t> Text(const std::string& s) {
  std::vector<std::uint8_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

class HexEditorEdit : public HexEditorTest {
 protected:
  // Bytes 1 to 4 are two printable characters, a NUL and 0xFF; 0x10 and 0x20 stand on either side,
  // so a copy that starts or ends one byte off shows up.
  void LoadABNulFF() { Load(std::vector<std::uint8_t>{0x10, 0x41, 0x42, 0x00, 0xFF, 0x20}); }
  // Separators are skipped, so their id is not compared. The pointer goes into m.items and lives
  // no longer than m; it is null for an id the menu lacks, and the tests dereference it directly,
  // so ask only for items the menu holds.
  const MenuItem* Item(const PopupMenuCall& m, int id) {
    for (const MenuItem& item : m.items)
      if (!item.separator && item.id == id) return &item;
    return nullptr;
  }
};

TEST_F(HexEditorEdit, CopyInTheHexColumnOffersBytesThenHexText) {
  LoadABNulFF();
  ed.SetCaret(1, hexedit::AREA_HEX_HIGH);
  // The end is exclusive: 1 to 5 selects offsets 1, 2, 3 and 4.
  ed.SetSelection(1, 5);
  ed.OnEditCopy();
  auto items = desk->Clip().Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].format, "BinaryData");
  EXPECT_EQ(items[0].data, (std::vector<std::uint8_t>{0x41, 0x42, 0x00, 0xFF}));
  EXPECT_EQ(items[1].format, kFormatText);
  // Each byte gives two upper-case digits and a space, the last one too: four bytes make 12
  // characters, then the NUL.
  EXPECT_EQ(items[1].data, Text("41 42 00 FF "));
  // Copy changes nothing.
  EXPECT_EQ(ed.GetSelStart(), 1);
  EXPECT_EQ(ed.GetSelEnd(), 5);
  EXPECT_EQ(ed.GetCaretOffset(), 1);
}

TEST_F(HexEditorEdit, CopyInTheCharacterColumnOffersCharacterText) {
  LoadABNulFF();
  // The area the caret is in picks the text form: characters here, hex digits in the test above.
  // The binary block is the same either way.
  ed.SetCaret(4, hexedit::AREA_CHARS);
  ed.SetSelection(5, 1);  // right to left: the same bytes in ascending order
  ed.OnEditCopy();
  auto items = desk->Clip().Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].data, (std::vector<std::uint8_t>{0x41, 0x42, 0x00, 0xFF}));
  // 0x00 and 0xFF come out as dots, so the text keeps one character per byte and an embedded NUL
  // does not cut it short.
  EXPECT_EQ(items[1].data, Text("AB.."));
}

TEST_F(HexEditorEdit, CopyOfAnEmptySelectionOffersEmptyBlocks) {
  LoadABNulFF();
  ed.SetCaret(2, hexedit::AREA_HEX_LOW);
  // Start equal to end still counts as a selection, unlike -1: the copy goes ahead and replaces
  // the clipboard, with a block of no bytes and a text that is only its NUL.
  ed.SetSelection(2, 2);
  ed.OnEditCopy();
  auto items = desk->Clip().Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].data.empty());
  EXPECT_EQ(items[1].data, Text(""));
}

TEST_F(HexEditorEdit, CopyWithoutASelectionLeavesTheClipboard) {
  LoadABNulFF();
  desk->Clip().SetText("old");
  ed.OnEditCopy();
  EXPECT_EQ(desk->Clip().SetCount(), 0);
  EXPECT_EQ(desk->Clip().Items()[0].data, Text("old"));
}

TEST_F(HexEditorEdit, FailingClipboardChangesNothing) {
  LoadABNulFF();
  ed.SetSelection(0, 3);
  desk->Clip().FailSet(true);
  ed.OnEditCopy();
  desk->Clip().FailSet(false);
  // There is text to paste, so the length staying 6 is due to the failing read and not to an empty
  // clipboard. The selection survives as well, whereas a paste that succeeds resets it to -1.
  desk->Clip().SetText("zz");
  desk->Clip().FailGet(true);
  ed.OnEditPaste();
  EXPECT_EQ(ed.GetLength(), 6);
  EXPECT_EQ(ed.GetSelStart(), 0);
}

// One paste position: the caret is at offset 10 in the given area, and -1 in both selection fields
// means that no selection is set.
struct PasteCase {
  const char* name;
  CaretArea area;
  int selStart, selEnd;
  int at;  // where the block goes
};

class HexEditorPaste : public HexEditorEdit, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(HexEditorPaste, InsertsTheWholeBlock) {
  const PasteCase& c = GetParam();
  Load(32);
  ed.SetCaret(10, c.area);
  // Skipped only when both ends are -1, so the half-set pair (7, -1) does reach the editor.
  if (c.selStart != -1 || c.selEnd != -1) ed.SetSelection(c.selStart, c.selEnd);
  desk->Clip().SetBinary({0xAA, 0xBB, 0xCC});
  ed.OnEditPaste();
  std::vector<std::uint8_t> expect = Ramp(32);
  expect.insert(expect.begin() + c.at, {0xAA, 0xBB, 0xCC});
  EXPECT_EQ(Bytes(), expect);
  // The caret keeps its offset, not its byte: with the block inserted at 4, offset 10 now holds
  // the byte that was at 7.
  EXPECT_EQ(ed.GetCaretOffset(), 10);
  EXPECT_EQ(ed.GetCaretArea(), c.area);
  EXPECT_EQ(ed.GetSelStart(), -1);
  EXPECT_EQ(ed.GetSelEnd(), -1);
}

// Without a selection the caret decides: before byte 10, or after it (11) when on the low digit. A
// complete selection overrides the caret, and its smaller end counts, so 20 to 6 inserts at 6. An
// anchor without an end is no selection, so the caret's 10 applies again.
INSTANTIATE_TEST_SUITE_P(
    Positions, HexEditorPaste,
    ::testing::Values(PasteCase{"HighDigitBefore", hexedit::AREA_HEX_HIGH, -1, -1, 10},
                      PasteCase{"LowDigitAfter", hexedit::AREA_HEX_LOW, -1, -1, 11},
                      PasteCase{"CharacterBefore", hexedit::AREA_CHARS, -1, -1, 10},
                      PasteCase{"SelectionStart", hexedit::AREA_HEX_LOW, 4, 9, 4},
                      PasteCase{"ReversedSelection", hexedit::AREA_HEX_HIGH, 20, 6, 6},
                      PasteCase{"AnchorOnly", hexedit::AREA_HEX_HIGH, 7, -1, 10}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST_F(HexEditorEdit, PastedTextBringsItsNul) {
  Load(8);
  ed.SetCaret(2, hexedit::AREA_CHARS);
  desk->Clip().SetText("hi");
  ed.OnEditPaste();
  EXPECT_EQ(Bytes(), (std::vector<std::uint8_t>{0, 1, 'h', 'i', 0, 2, 3, 4, 5, 6, 7}));
}

TEST_F(HexEditorEdit, BinaryDataWinsOverText) {
  Load(4);
  // The text is listed first, so the binary block wins by its format and not by its place in the
  // clipboard.
  desk->Clip().SetContents({{kFormatText, Text("xy")}, {kFormatBinaryData, {9}}});
  ed.SetCaret(0, hexedit::AREA_HEX_HIGH);
  ed.OnEditPaste();
  EXPECT_EQ(Bytes(), (std::vector<std::uint8_t>{9, 0, 1, 2, 3}));
}

TEST_F(HexEditorEdit, PasteOfNothingOrAnEmptyBlock) {
  Load(4);
  ed.OnEditPaste();  // empty clipboard
  EXPECT_EQ(ed.GetLength(), 4);
  desk->Clip().SetBinary({});
  // An empty block is a paste that succeeds with nothing to insert: the bytes stay, but the
  // selection is dropped as after any other successful paste.
  ed.SetSelection(1, 2);
  ed.OnEditPaste();
  EXPECT_EQ(Bytes(), Ramp(4));
  EXPECT_EQ(ed.GetSelStart(), -1);
}

TEST_F(HexEditorEdit, PasteOf64MiBWorks) {
  Load(512);
  ed.SetCaret(100, hexedit::AREA_HEX_LOW);
  std::vector<std::uint8_t> big(64u << 20);
  // Marks the start of each 4096-byte stretch with its number modulo 256, so a stretch that lands
  // in the wrong place is noticed: offset 4096 holds 1 and is looked for at 101 + 4096.
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<std::uint8_t>(i >> 12);
  big.back() = 0x77;
  desk->Clip().SetBinary(big);
  big.clear();
  big.shrink_to_fit();
  ed.OnEditPaste();
  ASSERT_EQ(ed.GetLength(), 512 + (64 << 20));
  // The low-digit caret at 100 puts the block at 101: old byte 100 stays before it and old byte
  // 101 follows its last byte.
  CHexEditor::Image img = ed.GetBuffer();
  EXPECT_EQ((*img)[100], 100);
  EXPECT_EQ((*img)[101], 0);
  EXPECT_EQ((*img)[101 + 4096], 1);
  EXPECT_EQ((*img)[101 + (64 << 20) - 1], 0x77);
  EXPECT_EQ((*img)[101 + (64 << 20)], 101);
  EXPECT_EQ(ed.GetCaretOffset(), 100);
  Key(key::End, false, true);
  EXPECT_EQ(ed.GetCaretOffset(), 512 + (64 << 20) - 1);
  wnd.Paint();
  // Three text runs for each visible row: the paint's work depends on the window's height, not on
  // the size of the image.
  EXPECT_EQ(wnd.LastPaint().TextRuns().size(), 3u * kRows);
}

TEST_F(HexEditorEdit, PasteThatWouldOverflowTheLimitIsRefused) {
  Load(16);
  // 16 + 3 = 19 is over 18, so the block is refused whole and not cut to fit. With the limit
  // lifted, the same clipboard and the surviving selection give the 19 bytes.
  ed.SetMaxLength(18);
  ed.SetSelection(2, 5);
  desk->Clip().SetBinary({1, 2, 3});
  ed.OnEditPaste();
  EXPECT_EQ(Bytes(), Ramp(16));
  EXPECT_EQ(ed.GetSelStart(), 2);  // nothing changed, not even the selection
  EXPECT_EQ(ed.GetSelEnd(), 5);
  ed.SetMaxLength(INT_MAX);
  ed.OnEditPaste();
  EXPECT_EQ(ed.GetLength(), 19);
}

TEST_F(HexEditorEdit, CutCopiesAndKeepsBufferAndSelection) {
  Load(16);
  ed.SetCaret(3, hexedit::AREA_HEX_HIGH);
  ed.SetSelection(3, 6);
  ed.OnEditCut();
  EXPECT_EQ(desk->Clip().Items()[0].data, (std::vector<std::uint8_t>{3, 4, 5}));
  EXPECT_EQ(Bytes(), Ramp(16));
  EXPECT_EQ(ed.GetSelStart(), 3);
  EXPECT_EQ(ed.GetSelEnd(), 6);
}

TEST_F(HexEditorEdit, DeleteCommandMovesTheCaretToTheAnchor) {
  Load(16);
  ed.SetCaret(3, hexedit::AREA_CHARS);
  // Two shifted steps set the anchor at 3 and take the caret to 5; the command then brings the
  // caret back to 3 and leaves both the bytes and the selection.
  Key(key::Right, true);
  Key(key::Right, true);
  ASSERT_EQ(ed.GetCaretOffset(), 5);
  ed.OnCommand(hexedit::ID_EDIT_CLEAR);
  EXPECT_EQ(ed.GetCaretOffset(), 3);
  EXPECT_EQ(ed.GetCaretPos(), (Point{kCharsX + 3 * kCw, 0}));
  EXPECT_EQ(Bytes(), Ramp(16));
  EXPECT_EQ(ed.GetSelStart(), 3);
  EXPECT_EQ(ed.GetSelEnd(), 5);
}

TEST_F(HexEditorEdit, SelectAllSelectsEverythingAndHidesTheCaret) {
  Load(40);
  // Focus comes first, so that the missing caret below is the selection's doing and not that of an
  // unfocused window.
  wnd.GiveFocus();
  ed.OnCommand(hexedit::ID_EDIT_SELECT_ALL);
  EXPECT_EQ(ed.GetSelStart(), 0);
  EXPECT_EQ(ed.GetSelEnd(), 40);
  EXPECT_FALSE(wnd.Caret().exists);
  // Loading is itself a step that can be undone; with it still in the history, Undo would take
  // back the load.
  ed.ImageModel().ClearHistory();
  ed.OnCommand(hexedit::ID_EDIT_UNDO);  // nothing to take back: nothing
  EXPECT_EQ(ed.GetSelEnd(), 40);
}

TEST_F(HexEditorEdit, ContextMenuItemsAndEnabling) {
  Load(16);
  ed.OnContextMenu({40, 50});
  ASSERT_EQ(wnd.PopupMenus().size(), 1u);
  const PopupMenuCall& m = wnd.PopupMenus()[0];
  EXPECT_EQ(m.screenPoint, (Point{40, 50}));
  ASSERT_EQ(m.items.size(), 9u);
  // An id of 0 marks a separator, for which only the flag is compared.
  const std::vector<std::pair<int, std::string>> expect = {
      {hexedit::ID_EDIT_UNDO, "&Undo"},   {hexedit::ID_EDIT_REDO, "重做(&R)"}, {0, ""},
      {hexedit::ID_EDIT_CUT, "Cu&t"},     {hexedit::ID_EDIT_COPY, "&Copy"},
      {hexedit::ID_EDIT_PASTE, "&Paste"}, {hexedit::ID_EDIT_CLEAR, "&Delete"},
      {0, ""},                   {hexedit::ID_EDIT_SELECT_ALL, "Select &All"}};
  for (std::size_t i = 0; i < expect.size(); ++i) {
    EXPECT_EQ(m.items[i].separator, expect[i].first == 0) << i;
    if (expect[i].first != 0) {
      EXPECT_EQ(m.items[i].id, expect[i].first);
      EXPECT_EQ(m.items[i].text, expect[i].second);
    }
  }
  // The numbers themselves are pinned, since renumbering a constant would still compile everywhere
  // its name is used.
  EXPECT_EQ(hexedit::ID_EDIT_CLEAR, 57632);
  EXPECT_EQ(hexedit::ID_EDIT_COPY, 57634);
  EXPECT_EQ(hexedit::ID_EDIT_CUT, 57635);
  EXPECT_EQ(hexedit::ID_EDIT_PASTE, 57637);
  EXPECT_EQ(hexedit::ID_EDIT_SELECT_ALL, 57642);
  EXPECT_EQ(hexedit::ID_EDIT_UNDO, 57643);
  EXPECT_EQ(hexedit::IDR_HEXEDIT_MENU, 131);
  // No selection, empty clipboard; the load can be taken back, nothing replayed.
  EXPECT_TRUE(Item(m, hexedit::ID_EDIT_UNDO)->enabled);
  EXPECT_FALSE(Item(m, hexedit::ID_EDIT_REDO)->enabled);
  EXPECT_FALSE(Item(m, hexedit::ID_EDIT_CUT)->enabled);
  EXPECT_FALSE(Item(m, hexedit::ID_EDIT_COPY)->enabled);
  EXPECT_FALSE(Item(m, hexedit::ID_EDIT_CLEAR)->enabled);
  EXPECT_FALSE(Item(m, hexedit::ID_EDIT_PASTE)->enabled);
  EXPECT_TRUE(Item(m, hexedit::ID_EDIT_SELECT_ALL)->enabled);
}

// A selection and clipboard state, followed by the enabled flags expected for it.
struct MenuCase {
  const char* name;
  bool selection;
  int clipboard;  // 0 none, 1 text, 2 binary
  bool cut, copy, paste, del;
};

class HexEditorMenuEnabling : public HexEditorEdit, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(HexEditorMenuEnabling, GreysPerSelectionAndClipboard) {
  const MenuCase& c = GetParam();
  Load(16);
  ed.ImageModel().ClearHistory();
  if (c.selection) ed.SetSelection(2, 4);
  if (c.clipboard == 1) desk->Clip().SetText("t");
  if (c.clipboard == 2) desk->Clip().SetBinary({1});
  ed.OnContextMenu({1, 1});
  const PopupMenuCall& m = wnd.PopupMenus().back();
  EXPECT_FALSE(Item(m, hexedit::ID_EDIT_UNDO)->enabled);
  EXPECT_EQ(Item(m, hexedit::ID_EDIT_CUT)->enabled, c.cut);
  EXPECT_EQ(Item(m, hexedit::ID_EDIT_COPY)->enabled, c.copy);
  EXPECT_EQ(Item(m, hexedit::ID_EDIT_PASTE)->enabled, c.paste);
  EXPECT_EQ(Item(m, hexedit::ID_EDIT_CLEAR)->enabled, c.del);
  EXPECT_TRUE(Item(m, hexedit::ID_EDIT_SELECT_ALL)->enabled);
}

// Cut, Copy and Delete follow the selection alone; Paste follows the clipboard alone and takes
// either format. The case with neither is in ContextMenuItemsAndEnabling.
INSTANTIATE_TEST_SUITE_P(
    States, HexEditorMenuEnabling,
    ::testing::Values(MenuCase{"NoSelText", false, 1, false, false, true, false},
                      MenuCase{"NoSelBinary", false, 2, false, false, true, false},
                      MenuCase{"SelNone", true, 0, true, true, false, true},
                      MenuCase{"SelText", true, 1, true, true, true, true}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(HexEditorEdit, KeyboardMenuOpensBesideTheTopLeftCorner) {
  Load(16);
  wnd.SetScreenOrigin({300, 120});
  // The point (-1, -1) stands for a menu opened from the keyboard, with no mouse position. It
  // becomes the window's screen origin plus 5 each way: 300 + 5 and 120 + 5.
  ed.OnContextMenu({-1, -1});
  EXPECT_EQ(wnd.PopupMenus().back().screenPoint, (Point{305, 125}));
}

TEST_F(HexEditorEdit, ChosenMenuItemRunsItsCommand) {
  Load(16);
  // The choice must be queued before the menu opens, because OnContextMenu shows the menu and runs
  // the chosen command before it returns. The Copy that follows relies on the selection this
  // leaves.
  wnd.QueueMenuChoice(hexedit::ID_EDIT_SELECT_ALL);
  ed.OnContextMenu({1, 1});
  EXPECT_EQ(ed.GetSelEnd(), 16);
  wnd.QueueMenuChoice(hexedit::ID_EDIT_COPY);
  ed.OnContextMenu({1, 1});
  EXPECT_EQ(desk->Clip().Items()[0].data, Ramp(16));
  ed.ImageModel().ClearHistory();
  wnd.QueueMenuChoice(hexedit::ID_EDIT_UNDO);  // greyed: the menu gives nothing back
  ed.OnContextMenu({1, 1});
  EXPECT_EQ(wnd.PopupMenus().back().result, 0);
}

// ---- read-only ------------------------------------------------------------------------------

TEST_F(HexEditorEdit, ReadOnlyImageRefusesEveryEditButNotNavigationOrCopy) {
  Load(32);
  ed.SetReadOnly(true);
  EXPECT_TRUE(ed.IsReadOnly());
  ed.SetCaret(8, hexedit::AREA_HEX_HIGH);
  desk->Clip().SetBinary({1, 2});

  Type("ab");
  Char('\b');
  Key(key::Insert);
  Key(key::Delete);
  ed.OnEditPaste();
  // 22 is the character code of Ctrl+V (V is the 22nd letter), so paste is tried by key as well as
  // by command.
  Char(22, true);
  ed.SetCaret(8, hexedit::AREA_CHARS);
  Type("Q");
  EXPECT_EQ(Bytes(), Ramp(32));
  EXPECT_EQ(ed.GetCaretOffset(), 8);
  // The refusal also holds for a direct call, not just for keys and commands, and is reported as
  // false.
  EXPECT_FALSE(ed.InsertBytes(0, 1));

  Key(key::Right, true);
  Key(key::Right, true);
  EXPECT_EQ(ed.GetSelStart(), 8);
  EXPECT_EQ(ed.GetSelEnd(), 10);
  ed.OnEditClear();
  ed.OnEditCut();
  Key(key::Delete);
  EXPECT_EQ(ed.GetCaretOffset(), 10);  // Delete did not move the caret either
  ed.OnEditCopy();
  // The clipboard held {1, 2} until now, so {8, 9} can only have come from the selection.
  EXPECT_EQ(desk->Clip().Items()[0].data, (std::vector<std::uint8_t>{8, 9}));

  ed.OnContextMenu({1, 1});
  // With a selection and binary data at hand, a writable image would enable Cut, Paste and Delete;
  // here they are grey through the read-only state alone.
  const PopupMenuCall& m = wnd.PopupMenus().back();
  EXPECT_TRUE(Item(m, hexedit::ID_EDIT_COPY)->enabled);
  EXPECT_TRUE(Item(m, hexedit::ID_EDIT_SELECT_ALL)->enabled);
  EXPECT_FALSE(Item(m, hexedit::ID_EDIT_CUT)->enabled);
  EXPECT_FALSE(Item(m, hexedit::ID_EDIT_PASTE)->enabled);
  EXPECT_FALSE(Item(m, hexedit::ID_EDIT_CLEAR)->enabled);

  // SetData still replaces the image (a read finishing).
  auto img = Ramp(20);
  // The read-only state blocks edits, not loading: the 32 bytes give way to 20 while it is still
  // set.
  EXPECT_TRUE(ed.SetData(img.data(), img.size()));
  ed.SetReadOnly(false);
  ed.SetCaret(0, hexedit::AREA_HEX_HIGH);
  // The two digits fill the high and then the low half of byte 0, showing that editing works again
  // once the state is cleared.
  Type("ff");
  EXPECT_EQ(Bytes()[0], 0xFF);
}

}  // namespace
}  // namespace tavro::test
