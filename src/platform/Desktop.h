#pragma once
// Process-wide desktop services: system colours and fonts, message boxes,
// opening a web address. The wx layer or the fake backend installs one.
#include <memory>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

namespace tavro::platform {

// Message-box styles and answers (Windows values).
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,  // also MB_ICONEXCLAMATION
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual Color GetSysColor(SysColor which) = 0;
  // The stock variable-pitch GUI font's description.
  virtual FontDesc GetStockVarFont() = 0;
  virtual int GetScreenDpiY() = 0;
  // Modal box over the main window; returns IDOK, IDYES, ...
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
  virtual void MessageBeep(unsigned type) = 0;
  virtual Clipboard& GetClipboard() = 0;
};

Desktop& CurrentDesktop();
std::unique_ptr<Desktop> InstallDesktop(std::unique_ptr<Desktop> desktop);

}  // namespace tavro::platform
