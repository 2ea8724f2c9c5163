// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop services over wxWidgets: system colours, the GUI font, the screen
// resolution, message boxes and the bell; the clipboard is a WxClipboard.
#include <functional>
#include <memory>

#include "platform/Desktop.h"
#include "platform/wx/WxClipboard.h"

class wxWindow;

namespace tavro::platform::wx {

class WxDesktop : public Desktop {
 public:
  Color SystemColor(SysColor which) override;
  FontDesc GuiFont() override;
  int ScreenDpiY() override;
  // From another thread the box is shown on the user-interface thread and
  // this call waits for the answer.
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  void AlertBeep(unsigned type) override;
  Clipboard& GetClipboard() override { return m_clipboard; }
  // work on a thread of its own, done handed to the user-interface thread
  // (dropped once this desktop has gone).
  void RunInBackground(std::function<int()> work, std::function<void(int)> done) override;
  WxDesktop();
  ~WxDesktop() override;

  // The boxes' parent; the application's top window when not set.
  void SetParentProvider(std::function<wxWindow*()> provider) { m_parent = std::move(provider); }

 private:
  int ShowBox(const std::string& text, const std::string& caption, unsigned style);
  WxClipboard m_clipboard;
  std::function<wxWindow*()> m_parent;
  struct Life;
  std::shared_ptr<Life> m_life;
};

// wxMessageBox style bits for MB_ styles, and the MB_ answer for a wx answer.
long ToWxMessageStyle(unsigned mbStyle);
int FromWxAnswer(int wxAnswer);

// Installs a WxDesktop as the current desktop (after wx has started).
WxDesktop& InstallWxDesktop();

}  // namespace tavro::platform::wx
