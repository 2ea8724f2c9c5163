// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's resources in one place: resource numbers, command ids, the
// main menu, the accelerator table, the toolbar, the string table and the
// two dialog templates (in dialog units). Toolkit-free: the wx layer builds
// its windows from these tables and maps the command numbers to wx ids.
//
// Every text is UTF-8; the wx layer converts with wxString::FromUTF8. The
// texts a user reads are marked with Msg() and shown through Tr() (see
// res/Translate.h); names, addresses and file patterns are data and stay
// as they are.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "res/Translate.h"

namespace tavro::res {

// ---- resource numbers -------------------------------------------------------
inline constexpr int IDR_MAINFRAME = 128;  // menu, accelerators, toolbar, icon, document string
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_TAVRO_FORM = 101;
inline constexpr int IDR_HEXEDIT_MENU = 131;

// ---- command ids --------------------------------------------------------------
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_MRU_FIRST = 57616;  // recent files: 57616 ...
inline constexpr int ID_FILE_MRU_LAST = 57620;   // ... the handler's range ends here
inline constexpr int RECENT_FILE_COUNT = 4;      // entries shown: 57616 to 57619
inline constexpr int ID_EDIT_CLEAR = 57632;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

inline constexpr int ID_READ_EEPROM = 32779;
inline constexpr int ID_WRITE_EEPROM = 32780;
inline constexpr int ID_VERIFY_EEPROM = 32781;
inline constexpr int ID_CHIPLIST_SLOT = 32783;
inline constexpr int ID_AUTOSELECT_SLOT = 32790;
inline constexpr int ID_ONLINE_SUPPORT = 32794;
inline constexpr int ID_ERASE_EEPROM = 32796;
// The technician's tools: write with read-back, blank check, checksums and
// the data inspector.
inline constexpr int ID_WRITE_VERIFY_EEPROM = 32810;
inline constexpr int ID_BLANK_CHECK = 32811;
inline constexpr int ID_CHECKSUMS = 32812;
inline constexpr int ID_DATA_INSPECTOR = 32813;

// The editor's commands of the Edit menu.
inline constexpr int ID_EDIT_FIND = 57636;
inline constexpr int ID_EDIT_REDO = 57644;
inline constexpr int ID_EDIT_FIND_NEXT = 32850;
inline constexpr int ID_EDIT_FIND_PREV = 32851;
inline constexpr int ID_EDIT_GOTO = 32852;
inline constexpr int ID_NEXT_DIFFERENCE = 32853;
inline constexpr int ID_PREV_DIFFERENCE = 32854;

inline constexpr int ID_INDICATOR_STATUS = 61204;
inline constexpr int ID_INDICATOR_PROGRESS = 61205;
inline constexpr int ID_INDICATOR_LINK = 61206;
inline constexpr int IDC_CHIPLIST = 61207;
inline constexpr int IDC_AUTOSELECT = 61208;

// Controls of the two templates.
inline constexpr int IDC_HEXEDIT = 1000;
inline constexpr int IDC_WELCOME_LINK = 1004;
inline constexpr int IDC_HOME_LINK = 1006;
inline constexpr int IDC_SECOND_LINK = 1007;
inline constexpr int IDOK_BUTTON = 1;

// Every command number the program knows, in one list (for the id mapping).
std::span<const int> AllCommandIds();

// ---- main menu 128 ----------------------------------------------------------
struct MenuItemRes {
  int id = 0;  // 0: separator
  std::string_view text;
  bool grayed = false;
};
struct PopupRes {
  std::string_view text;
  std::span<const MenuItemRes> items;
};
std::span<const PopupRes> MainMenu();
// The command item that stands directly on the menu bar after the popups.
MenuItemRes MenuBarCommand();

// ---- the hex editor's context menu 131 --------------------------------------
std::span<const MenuItemRes> HexEditorMenu();

// ---- accelerator table 128 --------------------------------------------------
enum AccelFlags : unsigned { ACC_CTRL = 1, ACC_SHIFT = 2, ACC_ALT = 4 };
struct AccelRes {
  unsigned flags;
  int virtualKey;  // Windows key code (platform/Keys.h values; letters are 'A'...)
  int command;
};
std::span<const AccelRes> Accelerators();

// ---- toolbar 128 ------------------------------------------------------------
inline constexpr int TOOLBAR_IMAGE_WIDTH = 16;
inline constexpr int TOOLBAR_IMAGE_HEIGHT = 15;
inline constexpr int CHIPLIST_WIDTH = 120;
inline constexpr int CHIPLIST_DROP_HEIGHT = 300;
inline constexpr int AUTOSELECT_SLOT_WIDTH = 60;  // the button takes it less one pixel
struct ToolbarItemRes {
  int id = 0;               // 0: separator
  std::string_view image;   // bitmap resource name of the button image; empty for slots
};
std::span<const ToolbarItemRes> Toolbar();

// ---- string table -----------------------------------------------------------
// The string resource of an id, or an empty view when there is none.
std::string_view String(int id);
// The prompt (before the line break) and the tooltip (after it) of a command.
std::string_view Prompt(int id);
std::string_view ToolTip(int id);
// The same, as shown: the whole string resource translated, then split.
std::string ShownPrompt(int id);
std::string ShownToolTip(int id);

inline constexpr int IDS_APP_NAME = 57344;  // "tavro"

// Document string 128, its fields by index (0 window title ... 7).
std::string_view DocumentStringField(int index);
std::string ShownDocumentStringField(int index);

// Texts of the program (used exactly as they stand).
inline constexpr std::string_view TEXT_APP_NAME = "tavro";
// The profile's key: the registry key "TAVRO" on Windows, the vendor name
// the toolkit is told elsewhere.
inline constexpr std::string_view PROFILE_VENDOR = "TAVRO";
// The device-state pictures of the status bar's pane 2.
inline constexpr std::string_view IMAGE_LINK_ABSENT = "BM1";
inline constexpr std::string_view IMAGE_LINK_PRESENT = "BM2";
// TRANSLATORS: the product's name ("Harvel" is the maker): the window title
// and the caption of the device commands' boxes.
inline constexpr std::string_view TEXT_PRODUCT = Msg("Harvel_存储器读写器");
inline constexpr std::string_view TEXT_TITLE_SUFFIX = Msg(" - Harvel_存储器读写器");
inline constexpr std::string_view TEXT_UNTITLED = Msg("无标题");
inline constexpr std::string_view TEXT_ALREADY_RUNNING = Msg("程序已经运行!");
inline constexpr std::string_view TEXT_FILE_MISSING = Msg("当前文件不存在!");
inline constexpr std::string_view TEXT_FILE_TOO_LONG = Msg("文件长度超过器件容量,超过部分将被忽略!!!");
// TRANSLATORS: the toolbar button beside the chip list that identifies the
// chip; 59 pixels wide.
inline constexpr std::string_view TEXT_AUTOSELECT = Msg("自动选择");
// TRANSLATORS: followed directly by the web address of the profile's
// WelcomeAddress.
inline constexpr std::string_view TEXT_WELCOME = Msg("欢迎访问Harvel");
inline constexpr std::string_view TEXT_EMBOSSED = "Tavro";
inline constexpr std::string_view TEXT_STATUSBAR_FAILED = Msg("Unable to create Statusbar.");
inline constexpr std::string_view TEXT_RECENT_PLACEHOLDER = Msg("最近文件");
// The device commands' boxes: their caption, the check's refusals and the
// confirmations before a write or an erase.
inline constexpr std::string_view TEXT_DEVICE_BOX_CAPTION = TEXT_PRODUCT;
inline constexpr std::string_view TEXT_HARDWARE_ERROR_BOX = Msg("硬件错误!!");
inline constexpr std::string_view TEXT_NOT_RECOGNISED_BOX = Msg("存储器类型无法识别!!");
inline constexpr std::string_view TEXT_WRONG_CHIP_BOX = Msg("存储器类型选择错误!请重新选择,建议<自动选择>!!");
inline constexpr std::string_view TEXT_CONFIRM_WRITE = Msg("您确认要写入此数据吗?");
inline constexpr std::string_view TEXT_CONFIRM_ERASE = Msg("您确认要擦除数据吗?");
// Our own wording where the program leaves it open.
inline constexpr std::string_view TEXT_SAVE_FAILED = Msg("无法保存数据文件");
inline constexpr std::string_view TEXT_READ_FAILED = Msg("无法读取数据文件");
inline constexpr std::string_view TEXT_OVERWRITE = Msg("文件已存在,是否替换?");

// The status pane's text during and after an operation.
// TRANSLATORS: the status texts stand in a pane 60 pixels wide.
// The word in the status-bar picture of a missing programmer, for the
// command-line tool, which has no pictures.
inline constexpr std::string_view TEXT_LINK_ABSENT = Msg("通信失败");
inline constexpr std::string_view TEXT_STATE_READING = Msg("正在读取");
inline constexpr std::string_view TEXT_STATE_WRITING = Msg("正在写入");
inline constexpr std::string_view TEXT_STATE_VERIFYING = Msg("正在校验");
inline constexpr std::string_view TEXT_STATE_SUCCESS = Msg("成功");
inline constexpr std::string_view TEXT_STATE_FAILURE = Msg("失败");
inline constexpr std::string_view TEXT_STATE_NOT_RECOGNISED = Msg("无法识别");
inline constexpr std::string_view TEXT_STATE_HARDWARE_ERROR = Msg("硬件错误");
// A write's read-back, and the blank check's verdicts.
inline constexpr std::string_view TEXT_STATE_READING_BACK = Msg("正在回读");
inline constexpr std::string_view TEXT_STATE_BLANK = Msg("芯片为空");
inline constexpr std::string_view TEXT_STATE_NOT_BLANK = Msg("芯片非空");

// The buttons of a message box.
inline constexpr std::string_view TEXT_BUTTON_YES = Msg("是(&Y)");
inline constexpr std::string_view TEXT_BUTTON_NO = Msg("否(&N)");
inline constexpr std::string_view TEXT_BUTTON_OK = Msg("确定");
inline constexpr std::string_view TEXT_BUTTON_CANCEL = Msg("取消");

// The link control's box when an address does not open: the heading, then
// the text of the platform's error code (LinkOpenErrors), or the unknown one.
inline constexpr std::string_view TEXT_LINK_OPEN_FAILED = Msg("Unable to open hyperlink:\n\n");
inline constexpr std::string_view TEXT_LINK_UNKNOWN_ERROR = Msg("Unknown Error (%d) occurred.");
struct CodeTextRes {
  int code;
  std::string_view text;
};
std::span<const CodeTextRes> LinkOpenErrors();

// The file dialogs' filter: "数据文件(*.bin)|*.bin|所有文件(*.*)|*.*|" by its
// labels, with patterns that also serve systems where "*.*" hides names
// without a dot and matching is case-sensitive.
inline constexpr std::string_view DUMP_FILTER_LABEL_BIN = Msg("数据文件(*.bin)");
inline constexpr std::string_view DUMP_FILTER_LABEL_ALL = Msg("所有文件(*.*)");
inline constexpr std::string_view DUMP_PATTERN_BIN_POSIX = "*.bin;*.BIN";
inline constexpr std::string_view DUMP_PATTERN_ALL_POSIX = "*";
inline constexpr std::string_view DUMP_DEFAULT_EXT = "bin";
// The file dialogs' titles (GTK shows none of its own).
inline constexpr std::string_view TEXT_OPEN_TITLE = Msg("打开");
inline constexpr std::string_view TEXT_SAVE_AS_TITLE = Msg("另存为");
// After those two, the record formats the command-line tool reads and writes.
inline constexpr std::string_view DUMP_FILTER_LABEL_HEX = Msg("Intel HEX 文件(*.hex;*.ihx)");
inline constexpr std::string_view DUMP_FILTER_LABEL_SREC = Msg("S-record 文件(*.srec;*.s19;*.s28;*.s37;*.mot)");
inline constexpr std::string_view DUMP_PATTERN_HEX_POSIX = "*.hex;*.HEX;*.ihx;*.IHX";
inline constexpr std::string_view DUMP_PATTERN_SREC_POSIX =
    "*.srec;*.SREC;*.s19;*.S19;*.s28;*.S28;*.s37;*.S37;*.mot;*.MOT";
inline constexpr std::string_view DUMP_HEX_EXT = "hex";
inline constexpr std::string_view DUMP_SREC_EXT = "srec";

// The technician's tools. {0}, {1}, {2} stand for the values given.
// TRANSLATORS: a record file that covers only part of the chip; {0} the
// bytes it gave, {1} the chip's capacity.
inline constexpr std::string_view TEXT_FILE_PARTIAL = Msg("文件只提供了 {0} 个字节(器件容量 {1} 字节),其余字节填充为 0xFF。");
// TRANSLATORS: a file named .bin whose content is records; {0} is "Intel HEX"
// or "S-record". Yes reads the records, No the raw bytes.
inline constexpr std::string_view TEXT_FILE_LOOKS_LIKE_RECORDS =
    Msg("此 .bin 文件的内容是 {0} 记录。\n按 {0} 记录读取吗?(选“否”按原始字节读取)");
inline constexpr std::string_view TEXT_BLANK_BOX = Msg("查空完成:芯片为空,所有 {0} 个字节都是 0xFF。");
// TRANSLATORS: {0} bytes are not 0xFF, the first at address {1} with value {2}.
inline constexpr std::string_view TEXT_NOT_BLANK_BOX =
    Msg("芯片非空:{0} 个字节不是 0xFF,第一个在地址 {1}(值为 {2})。");
// TRANSLATORS: {0} the address, {1} the byte written, {2} the byte read back.
inline constexpr std::string_view TEXT_READ_BACK_DIFFERS =
    Msg("回读校验失败:地址 {0} 写入 {1},读回 {2}。\n芯片可能处于写保护状态。");
inline constexpr std::string_view TEXT_CHECKSUMS_TITLE = Msg("校验和");
// TRANSLATORS: what the checksums are of: {0} the first address, {1} the
// last, {2} the number of bytes.
inline constexpr std::string_view TEXT_CHECKSUMS_WHOLE = Msg("整个映像:{0}–{1},共 {2} 字节");
inline constexpr std::string_view TEXT_CHECKSUMS_SELECTION = Msg("选中区域:{0}–{1},共 {2} 字节");
inline constexpr std::string_view TEXT_SUM8 = Msg("8 位累加和");
inline constexpr std::string_view TEXT_SUM8_COMPLEMENT = Msg("8 位补码(使和为零)");
inline constexpr std::string_view TEXT_SUM16 = Msg("16 位累加和");
inline constexpr std::string_view TEXT_SUM16_COMPLEMENT = Msg("16 位补码(使和为零)");
inline constexpr std::string_view TEXT_BUTTON_COPY = Msg("复制");
inline constexpr std::string_view TEXT_BUTTON_CLOSE = Msg("关闭");
inline constexpr std::string_view TEXT_INSPECTOR_TITLE = Msg("数据检查器");
inline constexpr std::string_view TEXT_INSPECTOR_ADDRESS = Msg("地址");
inline constexpr std::string_view TEXT_INSPECTOR_U8 = Msg("8 位无符号");
inline constexpr std::string_view TEXT_INSPECTOR_I8 = Msg("8 位有符号");
inline constexpr std::string_view TEXT_INSPECTOR_U16LE = Msg("16 位无符号(小端)");
inline constexpr std::string_view TEXT_INSPECTOR_I16LE = Msg("16 位有符号(小端)");
inline constexpr std::string_view TEXT_INSPECTOR_U16BE = Msg("16 位无符号(大端)");
inline constexpr std::string_view TEXT_INSPECTOR_I16BE = Msg("16 位有符号(大端)");
inline constexpr std::string_view TEXT_INSPECTOR_U32LE = Msg("32 位无符号(小端)");
inline constexpr std::string_view TEXT_INSPECTOR_I32LE = Msg("32 位有符号(小端)");
inline constexpr std::string_view TEXT_INSPECTOR_U32BE = Msg("32 位无符号(大端)");
inline constexpr std::string_view TEXT_INSPECTOR_I32BE = Msg("32 位有符号(大端)");
inline constexpr std::string_view TEXT_INSPECTOR_BCD2 = Msg("BCD(2 位)");
inline constexpr std::string_view TEXT_INSPECTOR_BCD4 = Msg("BCD(4 位)");
inline constexpr std::string_view TEXT_INSPECTOR_GBK = Msg("GBK 字符");
// TRANSLATORS: the inspector's hint under its values.
inline constexpr std::string_view TEXT_INSPECTOR_HINT = Msg("修改数值后按回车写入映像");
inline constexpr std::string_view TEXT_INSPECTOR_BAD_VALUE = Msg("数值无效或超出范围");

// The editor: the question before an edited image is dropped, the notes of
// the status pane, the hover text of a marked byte, go to and find. "%s"
// stands for a value filled in (FillIn), in order.
inline constexpr std::string_view TEXT_ASK_SAVE_CHANGES = Msg("数据已修改,是否保存?");
inline constexpr std::string_view TEXT_BUTTON_SAVE = Msg("保存(&S)");
inline constexpr std::string_view TEXT_BUTTON_DONT_SAVE = Msg("不保存(&N)");
inline constexpr std::string_view TEXT_DIFF_SUMMARY = Msg("%s 字节不同,共 %s 处");
inline constexpr std::string_view TEXT_NO_DIFFERENCES = Msg("没有标记的不同");
inline constexpr std::string_view TEXT_WRAPPED_TO_START = Msg("已到末尾,从头继续");
inline constexpr std::string_view TEXT_WRAPPED_TO_END = Msg("已到开头,从末尾继续");
inline constexpr std::string_view TEXT_DIFF_TIP = Msg("芯片: %s  数据: %s");
inline constexpr std::string_view TEXT_NOT_FOUND = Msg("未找到: %s");
inline constexpr std::string_view TEXT_GOTO_CAPTION = Msg("转到地址");
inline constexpr std::string_view TEXT_GOTO_LABEL = Msg("地址(十六进制,可带 0x):");
inline constexpr std::string_view TEXT_GOTO_DECIMAL = Msg("十进制(&D)");
inline constexpr std::string_view TEXT_GOTO_BAD = Msg("地址格式不对");
inline constexpr std::string_view TEXT_GOTO_PAST_END = Msg("地址超出范围,最大为 %s");
inline constexpr std::string_view TEXT_FIND_CAPTION = Msg("查找");
inline constexpr std::string_view TEXT_FIND_LABEL = Msg("查找内容:");
inline constexpr std::string_view TEXT_FIND_HEX = Msg("十六进制(如 DE AD ?? EF)");
inline constexpr std::string_view TEXT_FIND_GBK = Msg("文本(GBK)");
inline constexpr std::string_view TEXT_FIND_ASCII = Msg("文本(仅 ASCII)");
inline constexpr std::string_view TEXT_FIND_EMPTY = Msg("请输入查找内容");
inline constexpr std::string_view TEXT_FIND_BAD_HEX = Msg("十六进制格式不对:每字节两位,?? 代表任意字节");
inline constexpr std::string_view TEXT_FIND_NOT_ASCII = Msg("文本含有非 ASCII 字符");
inline constexpr std::string_view TEXT_FIND_NOT_GBK = Msg("文本无法转换为 GBK");
// Each "%s" of pattern replaced by the next of values.
std::string FillIn(std::string_view pattern, std::initializer_list<std::string> values);

// The menu label of recent entry index (0 = most recent): "&1 path".
std::string RecentMenuLabel(int index, std::string_view path);

// ---- web addresses: profile settings and their defaults ---------------------
inline constexpr std::string_view SETTINGS_GROUP = "Settings";
struct WebSetting {
  std::string_view key;
  std::string_view defaultValue;
};
// Home page (the view's link target), support page (Help menu), the address
// at the end of the view's welcome caption, and the About box's two addresses.
// The defaults name a reserved test domain: the maker's real addresses are
// set in the profile.
inline constexpr WebSetting SETTING_HOME_PAGE{"HomePage", "http://www.harvel.test/"};
inline constexpr WebSetting SETTING_SUPPORT_PAGE{"SupportPage", "http://www.harvel.test/support/"};
inline constexpr WebSetting SETTING_WELCOME_ADDRESS{"WelcomeAddress", "www.harvel.test"};
inline constexpr WebSetting SETTING_MAIN_ADDRESS{"MainAddress", "harvel.test"};
inline constexpr WebSetting SETTING_SECOND_ADDRESS{"SecondAddress", "www.harvel.test"};
// The language of the user interface ("en", "zh", ...); empty: the user's
// language settings decide.
inline constexpr WebSetting SETTING_LANGUAGE{"Language", ""};
inline constexpr std::string_view RECENT_GROUP = "Recent File List";  // File1 ... File4

// ---- dialog templates (dialog units of the 9 point "宋体" template font) ----
inline constexpr std::string_view DIALOG_FONT_FACE = "宋体";
inline constexpr int DIALOG_FONT_POINTS = 9;

enum class CtlKind { Icon, Text, Link, EtchedLine, EditBox, DefButton };
enum CtlAlign : unsigned { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_VCENTER = 2 };
struct DialogControlRes {
  CtlKind kind;
  int id;  // -1 for none
  int x, y, cx, cy;
  std::string_view text;  // caption; for the icon the icon's resource name
  unsigned align = ALIGN_LEFT;
};
struct DialogRes {
  int id;
  std::string_view caption;  // empty: no caption (a child form)
  int cx, cy;
  std::span<const DialogControlRes> controls;
};
const DialogRes& FormTemplate();   // 101
const DialogRes& AboutTemplate();  // 100

// Dialog units to pixels for a dialog font whose average character width and
// height are baseX and baseY pixels (x * baseX / 4, y * baseY / 8, rounded
// as the platform does: half away from zero).
int DluToPixelsX(int dlu, int baseX);
int DluToPixelsY(int dlu, int baseY);
// The base units of the 9 point "宋体" at 96 dpi (6 by 12 pixels), used
// where the font cannot be measured.
inline constexpr int DIALOG_BASE_X = 6;
inline constexpr int DIALOG_BASE_Y = 12;

// ---- images -----------------------------------------------------------------
inline constexpr std::string_view ICON_MAIN = "IDR_MAINFRAME";  // res/icons/tavro.png

}  // namespace tavro::res
