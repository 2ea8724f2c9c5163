// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop in force when none is installed (command-line tool, tests that
// install nothing): fixed colours, a fixed stock font, 96 dpi, an in-memory
// clipboard, message boxes that answer box::OkChosen and print their text to stderr.
//
// Fixed system colours (0x00BBGGRR):
//   Window 0xFFFFFF, WindowText 0x000000, Highlight 0xD77800 (RGB 0,120,215),
//   HighlightText 0xFFFFFF, Menu and BtnFace 0xD8E9EC (RGB 236,233,216),
//   MenuText 0x000000, BtnHighlight 0xFFFFFF, BtnShadow 0x99A8AC
//   (RGB 172,168,153), BtnText 0x000000, GrayText 0x808080.
// Stock variable-pitch font: "MS Sans Serif", height -11, weight 400.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace tavro::platform {

Color HeadlessSysColor(SysColor which);
FontDesc HeadlessStockVarFont();

// Clipboard contents kept in memory, by format name (thread-safe).
class MemoryClipboard : public Clipboard {
 public:
  bool SetContents(const std::vector<ClipboardItem>& items) override;
  bool IsAvailable(const std::string& format) override;
  bool GetData(const std::string& format, std::vector<std::uint8_t>& out) override;

 protected:
  std::mutex m_mutex;
  std::vector<ClipboardItem> m_items;
};

class HeadlessDesktop : public Desktop {
 public:
  Color SystemColor(SysColor which) override { return HeadlessSysColor(which); }
  FontDesc GuiFont() override { return HeadlessStockVarFont(); }
  int ScreenDpiY() override { return 96; }
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  void AlertBeep(unsigned type) override {}
  Clipboard& GetClipboard() override { return m_clipboard; }

 private:
  MemoryClipboard m_clipboard;
};

}  // namespace tavro::platform
