// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/Resources.h"

#include "platform/Keys.h"
#include "res/Translate.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace tavro::res {
namespace {

// Keeps the menus, accelerators, toolbar, strings and dialog templates in constant tables and
// hands them out as spans, views or references that stay valid for the whole run. String finds a
// resource by id, and Prompt, ToolTip and DocumentStringField cut one line out of it. Their Shown
// counterparts translate the whole resource first and return strings of their own. The remaining
// functions build recent-file labels, fill values into patterns and convert dialog units to
// pixels.
constexpr std::array kCommandIds{
    ID_FILE_NEW,      ID_FILE_OPEN,      ID_FILE_SAVE,       ID_FILE_SAVE_AS,
    ID_FILE_MRU_FIRST, ID_FILE_MRU_FIRST + 1, ID_FILE_MRU_FIRST + 2, ID_FILE_MRU_FIRST + 3,
    ID_FILE_MRU_LAST,  ID_EDIT_COPY,      ID_EDIT_CUT,        ID_EDIT_PASTE,
    ID_EDIT_UNDO,     ID_APP_ABOUT,      ID_APP_EXIT,        ID_NEXT_PANE,
    ID_PREV_PANE,     ID_READ_EEPROM,    ID_WRITE_EEPROM,    ID_VERIFY_EEPROM,
    ID_CHIPLIST_SLOT, ID_AUTOSELECT_SLOT, ID_ONLINE_SUPPORT, ID_ERASE_EEPROM,
    IDC_CHIPLIST,     IDC_AUTOSELECT,
    ID_WRITE_VERIFY_EEPROM, ID_BLANK_CHECK, ID_CHECKSUMS, ID_DATA_INSPECTOR,
    // The Edit menu.
    ID_EDIT_REDO, ID_EDIT_FIND, ID_EDIT_FIND_NEXT, ID_EDIT_FIND_PREV, ID_EDIT_GOTO,
    ID_NEXT_DIFFERENCE, ID_PREV_DIFFERENCE,
};

// The save item carries ID_FILE_SAVE_AS, as the toolbar's save button does, whereas Ctrl+S sends
// ID_FILE_SAVE. The grayed entry holds the place of the recent files and uses the first id of
// their range.
constexpr MenuItemRes kFileItems[] = {
    {ID_FILE_OPEN, Msg("打开(&O)...")},
    {ID_FILE_SAVE_AS, Msg("保存(&S)")},
    {0, ""},
    {ID_FILE_MRU_FIRST, Msg("最近文件"), true},
    {0, ""},
    {ID_APP_EXIT, Msg("退出(&X)")},
};
constexpr MenuItemRes kEepromItems[] = {
    {ID_READ_EEPROM, Msg("读EEPROM(&R)")},
    {ID_WRITE_EEPROM, Msg("写EEPROM(&W)")},
    {ID_ERASE_EEPROM, Msg("擦除EEPROM(&E)")},
    {ID_VERIFY_EEPROM, Msg("比较EEPROM(&C)")},
    {0, ""},
    {ID_WRITE_VERIFY_EEPROM, Msg("写入并校验(&V)")},
    {ID_BLANK_CHECK, Msg("查空(&B)")},
};
constexpr MenuItemRes kToolItems[] = {
    {ID_CHECKSUMS, Msg("校验和(&S)...")},
    {ID_DATA_INSPECTOR, Msg("数据检查器(&I)")},
};
constexpr MenuItemRes kHelpItems[] = {
    {ID_ONLINE_SUPPORT, Msg("在线支持")},
    {ID_APP_ABOUT, Msg("关于(&A)...")},
};
constexpr MenuItemRes kEditItems[] = {
    {ID_EDIT_UNDO, Msg("撤销(&U)")},
    {ID_EDIT_REDO, Msg("重做(&R)")},
    {0, ""},
    {ID_EDIT_FIND, Msg("查找(&F)...")},
    {ID_EDIT_FIND_NEXT, Msg("查找下一个(&N)")},
    {ID_EDIT_FIND_PREV, Msg("查找上一个(&V)")},
    {ID_EDIT_GOTO, Msg("转到地址(&G)...")},
    {0, ""},
    {ID_NEXT_DIFFERENCE, Msg("下一处不同(&D)")},
    {ID_PREV_DIFFERENCE, Msg("上一处不同(&P)")},
};
// The order here is the order of the popups. Their mnemonics F, E, B, T and H must stay distinct,
// also from the X of MenuBarCommand, which stands on the same bar.
constexpr PopupRes kMenu[] = {
    {Msg("文件(&F)"), kFileItems},
    {Msg("EEPROM(&E)"), kEepromItems},
    {Msg("编辑(&B)"), kEditItems},
    {Msg("工具(&T)"), kToolItems},
    {Msg("帮助(&H)"), kHelpItems},
};

namespace key = platform::key;
constexpr MenuItemRes kHexEditorMenu[] = {
    {ID_EDIT_UNDO, Msg("&Undo")},  {ID_EDIT_REDO, Msg("重做(&R)")}, {0, ""},
    {ID_EDIT_CUT, Msg("Cu&t")},    {ID_EDIT_COPY, Msg("&Copy")},
    {ID_EDIT_PASTE, Msg("&Paste")}, {ID_EDIT_CLEAR, Msg("&Delete")},
    {0, ""},                  {ID_EDIT_SELECT_ALL, Msg("Select &All")},
};

// A command may have several keys: undo answers to Ctrl+Z and Alt+Backspace, redo to Ctrl+Y and
// Ctrl+Shift+Z. The flags are bits and combine with |; 0 means the key alone.
constexpr AccelRes kAccels[] = {
    {ACC_CTRL, 'N', ID_FILE_NEW},         {ACC_CTRL, 'O', ID_FILE_OPEN},
    {ACC_CTRL, 'S', ID_FILE_SAVE},        {ACC_CTRL, 'Z', ID_EDIT_UNDO},
    {ACC_CTRL, 'X', ID_EDIT_CUT},         {ACC_CTRL, 'C', ID_EDIT_COPY},
    {ACC_CTRL, 'V', ID_EDIT_PASTE},       {ACC_ALT, key::Backspace, ID_EDIT_UNDO},
    {ACC_SHIFT, key::Delete, ID_EDIT_CUT},  {ACC_CTRL, key::Insert, ID_EDIT_COPY},
    {ACC_SHIFT, key::Insert, ID_EDIT_PASTE}, {0, key::F6, ID_NEXT_PANE},
    {ACC_SHIFT, key::F6, ID_PREV_PANE},
    {ACC_CTRL | ACC_SHIFT, 'W', ID_WRITE_VERIFY_EEPROM}, {ACC_CTRL | ACC_SHIFT, 'B', ID_BLANK_CHECK},
    {ACC_CTRL | ACC_SHIFT, 'K', ID_CHECKSUMS},           {ACC_CTRL | ACC_SHIFT, 'I', ID_DATA_INSPECTOR},
    // The Edit menu's.
    {ACC_CTRL, 'Y', ID_EDIT_REDO},        {ACC_CTRL | ACC_SHIFT, 'Z', ID_EDIT_REDO},
    {ACC_CTRL, 'F', ID_EDIT_FIND},        {0, key::F3, ID_EDIT_FIND_NEXT},
    {ACC_SHIFT, key::F3, ID_EDIT_FIND_PREV}, {ACC_CTRL, 'G', ID_EDIT_GOTO},
    {0, key::F8, ID_NEXT_DIFFERENCE},     {ACC_SHIFT, key::F8, ID_PREV_DIFFERENCE},
};

// The two slot entries have no image because they reserve room for controls, the chip list and the
// autoselect button, and are not picture buttons.
constexpr ToolbarItemRes kToolbar[] = {
    {ID_FILE_OPEN, "TB_OPEN"},    {ID_FILE_SAVE_AS, "TB_SAVE"},
    {0, ""},
    {ID_READ_EEPROM, "TB_READ"},  {ID_WRITE_EEPROM, "TB_WRITE"},
    {ID_ERASE_EEPROM, "TB_ERASE"}, {ID_VERIFY_EEPROM, "TB_VERIFY"},
    {0, ""},
    {ID_CHIPLIST_SLOT, ""},
    {0, ""},
    {ID_AUTOSELECT_SLOT, ""},
};

struct StringRes {
  int id;
  std::string_view text;
};
// Line breaks separate the fields of a text, and the whole text is one message id, so a
// translation has to keep the breaks in number and order. In the document string field 0 is the
// title, 3 the file type's label, 4 its extension, 6 and 7 the document names, while 1, 2 and 5
// are empty.
constexpr StringRes kStrings[] = {
    {IDR_MAINFRAME, Msg("Harvel_存储器读写器\n\n\n数据文件 (*.bin)\n.bin\n\nTavro.Document\nTavro Document")},
    {IDS_APP_NAME, TEXT_APP_NAME},
    {ID_FILE_OPEN, Msg("打开EEPROM数据文件(*.bin)\n打开")},
    {ID_FILE_SAVE_AS, Msg("将活动文档以一个新文件名保存\n另存为")},
    {ID_READ_EEPROM, Msg("EEPROM的内容读到PC\n读EEPROM")},
    {ID_WRITE_EEPROM, Msg("PC的数据写入EEPROM\n写EEPROM")},
    {ID_ERASE_EEPROM, Msg("擦除数据\n擦除数据")},
    {ID_VERIFY_EEPROM, Msg("数据比较\n数据比较")},
    {ID_INDICATOR_STATUS, Msg("就绪")},
    {ID_INDICATOR_PROGRESS, Msg("进度条")},
    {ID_INDICATOR_LINK, Msg("通信状态")},
};

// The codes are the failure results of the Windows ShellExecute call, 32 and below. They have
// gaps, so a lookup has to cope with a code that is not listed.
constexpr CodeTextRes kLinkOpenErrors[] = {
    {0, Msg("The operating system is out\nof memory or resources.")},
    {2, Msg("The specified file was not found.")},
    {3, Msg("The specified path was not found.")},
    {5, Msg("The operating system denied\naccess to the specified file.")},
    {8, Msg("There was not enough memory to complete the operation.")},
    {11, Msg("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).")},
    {26, Msg("A sharing violation occurred. ")},
    {27, Msg("The filename association is\nincomplete or invalid.")},
    {28, Msg("The DDE transaction could not\nbe completed because the request timed out.")},
    {29, Msg("The DDE transaction failed.")},
    {30, Msg("The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.")},
    {31, Msg("There is no application associated\nwith the given filename extension.")},
    {32, Msg("The specified dynamic-link library was not found.")},
};

// Positions and sizes are in dialog units. At the base of 6 by 12 pixels the 216 by 208 edit box
// becomes 324 by 312 pixels.
constexpr DialogControlRes kFormControls[] = {
    {CtlKind::EditBox, IDC_HEXEDIT, 7, 7, 216, 208, ""},
    {CtlKind::EtchedLine, -1, 7, 221, 216, 1, ""},
    {CtlKind::Link, IDC_WELCOME_LINK, 79, 228, 140, 8, TEXT_WELCOME, ALIGN_RIGHT | ALIGN_VCENTER},
};
constexpr DialogRes kForm{IDD_TAVRO_FORM, "", 230, 240, kFormControls};

constexpr DialogControlRes kAboutControls[] = {
    {CtlKind::Icon, -1, 7, 7, 20, 20, ICON_MAIN},
    {CtlKind::Text, -1, 41, 7, 146, 9, Msg("Harvel_USB_EEPROM读写器")},
    {CtlKind::Text, -1, 41, 21, 115, 8, Msg("版本：V1.1_20080827")},
    {CtlKind::Link, IDC_HOME_LINK, 41, 63, 54, 12, ""},
    {CtlKind::Link, IDC_SECOND_LINK, 113, 63, 54, 12, ""},
    {CtlKind::EtchedLine, -1, 41, 84, 172, 1, ""},
    {CtlKind::Text, -1, 41, 92, 176, 28,
     Msg("注意：此软件需连接Harvel的USB_EEPROM读写器才能读写存储器数据，其它类型的读写器此软件将不支持，谢谢！")},
    {CtlKind::DefButton, IDOK_BUTTON, 158, 128, 50, 14, Msg("确定")},
};
constexpr DialogRes kAbout{IDD_ABOUTBOX, Msg("关于 Harvel_存储器读写器"), 229, 149, kAboutControls};

// Drops index lines from the front and returns the next one without its break: for "a\nb", index 1
// gives "b" and index 2 an empty view. The result points into the text behind s, which must
// outlive it.
std::string_view Field(std::string_view s, int index) {
  for (int i = 0; i < index; ++i) {
    const auto nl = s.find('\n');
    if (nl == std::string_view::npos) return {};
    s.remove_prefix(nl + 1);
  }
  return s.substr(0, s.find('\n'));
}

// MulDiv's rounding: half away from zero.
int MulDivRound(int a, int b, int c) {
  // Widened before multiplying, so the product of two ints cannot overflow.
  const long long p = static_cast<long long>(a) * b;
  // Adding c to the doubled product adds one half before the division cuts off the fraction. For 7
  // * 6 / 4 = 10.5 this is (84 + 4) / 8 = 11, and the sign put back below makes -10.5 into -11. c
  // must be positive.
  const long long q = (std::llabs(p) * 2 + c) / (2LL * c);
  return static_cast<int>(p < 0 ? -q : q);
}

}  // namespace

std::span<const int> AllCommandIds() { return kCommandIds; }
std::span<const MenuItemRes> HexEditorMenu() { return kHexEditorMenu; }

std::span<const PopupRes> MainMenu() { return kMenu; }
MenuItemRes MenuBarCommand() { return {ID_APP_EXIT, Msg("退出(&X)")}; }
std::span<const AccelRes> Accelerators() { return kAccels; }
std::span<const ToolbarItemRes> Toolbar() { return kToolbar; }
std::span<const CodeTextRes> LinkOpenErrors() { return kLinkOpenErrors; }

// Scans in table order, so the first of two entries with one id would win. An unknown id gives an
// empty view, which Prompt and ToolTip pass on as empty.
std::string_view String(int id) {
  for (const auto& s : kStrings)
    if (s.id == id) return s.text;
  return {};
}
std::string_view Prompt(int id) { return Field(String(id), 0); }
// A text of a single line, such as a status indicator's, has a prompt but no tooltip.
std::string_view ToolTip(int id) {
  const std::string_view s = String(id);
  return s.find('\n') == std::string_view::npos ? std::string_view{} : Field(s, 1);
}
std::string_view DocumentStringField(int index) { return Field(String(IDR_MAINFRAME), index); }
// Translation comes before the split because the catalogue knows only the whole resource; a single
// line would not be found. Field's view points into the result of Tr, so it is copied to a string
// within the same expression.
std::string ShownPrompt(int id) { return std::string(Field(Tr(String(id)), 0)); }
std::string ShownToolTip(int id) {
  const std::string s = Tr(String(id));
  return s.find('\n') == std::string::npos ? std::string() : std::string(Field(s, 1));
}
std::string ShownDocumentStringField(int index) { return std::string(Field(Tr(String(IDR_MAINFRAME)), index)); }

// Index 0 with the path "R&D.bin" gives "&1 R&&D.bin": the first ampersand marks the digit as the
// mnemonic.
std::string RecentMenuLabel(int index, std::string_view path) {
  std::string label = "&" + std::to_string(index + 1) + " ";
  for (char c : path) {
    if (c == '&') label += '&';  // a literal ampersand, not a mnemonic
    label += c;
  }
  return label;
}

// Goes through pattern once and never rescans what it inserted, so a "%s" inside a value stays as
// it is. With too few values the remaining "%s" are left in the text; surplus values are ignored.
// "%s / %s" with "5" and "2" gives "5 / 2".
std::string FillIn(std::string_view pattern, std::initializer_list<std::string> values) {
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The length test comes before the look at the next character, so a lone "%" at the end is
    // copied like other text.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

const DialogRes& FormTemplate() { return kForm; }
const DialogRes& AboutTemplate() { return kAbout; }

// Horizontal units are quarters of the character width: 50 units at baseX 6 are 75 pixels.
int DluToPixelsX(int dlu, int baseX) { return MulDivRound(dlu, baseX, 4); }
// Vertical units are eighths of the character height: 14 units at baseY 12 are 21 pixels, and 9
// units, 13.5, round up to 14.
int DluToPixelsY(int dlu, int baseY) { return MulDivRound(dlu, baseY, 8); }

}  // namespace tavro::res
