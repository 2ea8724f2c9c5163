// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wx/WxDesktop.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "platform/wx/WxDrawContext.h"
#include "platform/wx/WxMessageBox.h"
#include "platform/wx/WxText.h"

namespace tavro::platform::wx {

// A value not listed in the switch gets the window background colour.
Color WxDesktop::SystemColor(SysColor which) {
  wxSystemColour c = wxSYS_COLOUR_WINDOW;
  switch (which) {
    case SysColor::Window: c = wxSYS_COLOUR_WINDOW; break;
    case SysColor::WindowText: c = wxSYS_COLOUR_WINDOWTEXT; break;
    case SysColor::Highlight: c = wxSYS_COLOUR_HIGHLIGHT; break;
    case SysColor::HighlightText: c = wxSYS_COLOUR_HIGHLIGHTTEXT; break;
    case SysColor::Menu: c = wxSYS_COLOUR_MENU; break;
    case SysColor::MenuText: c = wxSYS_COLOUR_MENUTEXT; break;
    case SysColor::BtnFace: c = wxSYS_COLOUR_BTNFACE; break;
    case SysColor::BtnHighlight: c = wxSYS_COLOUR_BTNHIGHLIGHT; break;
    case SysColor::BtnShadow: c = wxSYS_COLOUR_BTNSHADOW; break;
    case SysColor::BtnText: c = wxSYS_COLOUR_BTNTEXT; break;
    case SysColor::GrayText: c = wxSYS_COLOUR_GRAYTEXT; break;
  }
  return FromWxColour(wxSystemSettings::GetColour(c));
}

FontDesc WxDesktop::GuiFont() {
  const wxFont f = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  FontDesc d;
  d.face = FromWx(f.GetFaceName());
  // Points become pixels at 72 points to the inch: 9 points at 96 dpi give 12, stored as -12. The
  // minus sign follows the Windows convention for a character height rather than a cell height.
  d.height = -static_cast<int>(std::lround(f.GetFractionalPointSize() * FontDpi() / 72.0));
  d.weight = f.GetNumericWeight();
  d.italic = f.GetStyle() != wxFONTSTYLE_NORMAL;
  d.underline = f.GetUnderlined();
  return d;
}

int WxDesktop::ScreenDpiY() { return FontDpi(); }

// The low four bits choose the buttons and the next four the icon; higher bits are ignored. With
// the Windows values, 0x24 splits into 4 (yes and no) and 0x20 (question). Unknown buttons become
// a lone OK, an unknown icon none.
long ToWxMessageStyle(unsigned mb) {
  long style = 0;
  switch (mb & 0xF) {
    case box::YesNo: style = wxYES_NO; break;
    case box::OkCancel: style = wxOK | wxCANCEL; break;
    default: style = wxOK; break;
  }
  switch (mb & 0xF0) {
    case box::IconError: style |= wxICON_ERROR; break;
    case box::IconQuestion: style |= wxICON_QUESTION; break;
    case box::IconWarning: style |= wxICON_WARNING; break;
    case box::IconInformation: style |= wxICON_INFORMATION; break;
    default: break;
  }
  return style;
}

int FromWxAnswer(int answer) {
  switch (answer) {
    case wxYES: return box::YesChosen;
    case wxNO: return box::NoChosen;
    case wxCANCEL: return box::CancelChosen;
    default: return box::OkChosen;
  }
}

int WxDesktop::ShowBox(const std::string& text, const std::string& caption, unsigned style) {
  // A provider that is set decides alone, even when it returns null; the top window is used only
  // without one.
  wxWindow* parent = m_parent ? m_parent() : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  // The program's own box, as every other box of it (and seen by the test
  // channel's observer).
  return ::tavro::platform::wx::ShowMessageBox(parent, text, caption, style);
}

int WxDesktop::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  // The main thread must show the box directly: it would otherwise wait for a call that only it
  // can run.
  if (wxIsMainThread() || !wxTheApp) return ShowBox(text, caption, style);
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  int answer = box::CancelChosen;
  // Capturing locals by reference works because this function does not return before done is set.
  wxTheApp->CallAfter([&] {
    const int a = ShowBox(text, caption, style);
    // The lock is taken after the box has closed and held through the notify, so the waiter cannot
    // return and destroy cv while it is still in use.
    std::lock_guard lock(m);
    answer = a;
    done = true;
    cv.notify_one();
  });
  std::unique_lock lock(m);
  // The predicate covers an answer that came before the wait began as well as spurious wakes. The
  // user-interface thread must not itself be waiting for this caller.
  cv.wait(lock, [&] { return done; });
  return answer;
}

void WxDesktop::AlertBeep(unsigned) { wxBell(); }

// Whether the desktop (and with it the toolkit) is still there for a
// background thread's result.
struct WxDesktop::Life {
  std::mutex mutex;
  bool alive = true;
};

WxDesktop::WxDesktop() : m_life(std::make_shared<Life>()) {}

WxDesktop::~WxDesktop() {
  // Waits for a worker that is just posting its result; workers that finish later see alive false
  // and post nothing.
  std::lock_guard lock(m_life->mutex);
  m_life->alive = false;
}

// If no thread can be started, work and done both run on the calling thread before this returns,
// so the caller must be ready for done at once.
void WxDesktop::RunInBackground(std::function<int()> work, std::function<void(int)> done) {
  std::shared_ptr<Life> life = m_life;
  try {
    std::thread([life, work, done] {
      // Runs without the mutex, so long work does not hold up the desktop's destructor.
      const int result = work();
      std::lock_guard lock(life->mutex);
      if (life->alive && wxTheApp)
        wxTheApp->CallAfter([life, done, result] {
          // Checked again because the desktop may go between the post and this call. It is read
          // without the mutex, so the desktop must be destroyed on the user-interface thread.
          if (life->alive) done(result);
        });
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: do the work here rather than not at all.
    done(work());
  }
}

WxDesktop& InstallWxDesktop() {
  auto d = std::make_unique<WxDesktop>();
  // Taken before the move, which leaves d empty.
  WxDesktop& ref = *d;
  InstallDesktop(std::move(d));
  return ref;
}

}  // namespace tavro::platform::wx
