// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Process-wide desktop services: system colours and fonts, message boxes,
// opening a web address. The wx layer or the fake backend installs one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

namespace tavro::platform {

// Message boxes: the buttons and the icon, combined with |, and the button
// the user chose. The numbers are the Windows ones.
namespace box {
enum : unsigned {
  Ok = 0x0,
  OkCancel = 0x1,
  // 保存 / 不保存 / 取消: YesChosen, NoChosen, CancelChosen (Escape, closing).
  SaveDiscardCancel = 0x3,
  YesNo = 0x4,
  IconError = 0x10,
  IconQuestion = 0x20,
  IconWarning = 0x30,  // the exclamation mark
  IconInformation = 0x40,
};
enum : int { OkChosen = 1, CancelChosen = 2, YesChosen = 6, NoChosen = 7 };
}  // namespace box

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual Color SystemColor(SysColor which) = 0;
  // The stock variable-pitch GUI font's description.
  virtual FontDesc GuiFont() = 0;
  virtual int ScreenDpiY() = 0;
  // Modal box over the main window; returns box::OkChosen, box::YesChosen, ...
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
  virtual void AlertBeep(unsigned type) = 0;
  virtual Clipboard& GetClipboard() = 0;
  // Runs work away from the user-interface thread (it may block, such as
  // starting a browser), then done with its result on the user-interface
  // thread. Without a toolkit both run at once, here.
  virtual void RunInBackground(std::function<int()> work, std::function<void(int)> done) {
    done(work());
  }
};

Desktop& CurrentDesktop();
std::unique_ptr<Desktop> InstallDesktop(std::unique_ptr<Desktop> desktop);

}  // namespace tavro::platform
