// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/LinkLabel.h"

#include <cstdio>

#include "platform/Keys.h"
#include "platform/LinkOpener.h"
#include "platform/Desktop.h"
#include "res/Resources.h"

namespace tavro::controls {

using platform::Color;
using platform::CurrentDesktop;
using platform::Rect;
using platform::SysColor;

namespace {

}  // namespace

CLinkLabel::CLinkLabel()
    : m_crNormal(platform::Rgb(0, 0, 238)),
      m_crOpened(platform::Rgb(85, 26, 139)),
      m_crHover(CurrentDesktop().SystemColor(SysColor::Highlight)),
      m_opener([](const std::string& address, int showCmd) {
        return platform::OpenAddress(address, showCmd);
      }) {}

CLinkLabel::~CLinkLabel() = default;

void CLinkLabel::SetTarget(const std::string& target) {
  m_strTarget = target;
  if (m_pWnd) {
    FitToText();
    m_pWnd->SetToolTip(m_strTarget);
  }
}

void CLinkLabel::SetLinkColors(Color normal, Color opened, Color hover) {
  m_crNormal = normal;
  m_crOpened = opened;
  m_crHover = hover == platform::kNoColor ? CurrentDesktop().SystemColor(SysColor::Highlight) : hover;
  if (m_pWnd) m_pWnd->Invalidate(true);
}

void CLinkLabel::SetOpened(bool opened) {
  m_bOpened = opened;
  if (m_pWnd) m_pWnd->Invalidate(true);
}

void CLinkLabel::SetUnderlined(bool underlined) {
  m_bUnderlined = underlined;
  if (m_pWnd) {
    // The control's current font, rebuilt with the new underline.
    m_font.underline = underlined;
    m_pWnd->Invalidate(true);
  }
}

void CLinkLabel::SetFitToText(bool fit) {
  m_bFitToText = fit;
  if (m_pWnd) FitToText();
}

// Shrinks or grows the window to the caption as measured in the link's font. The side or centre
// that the style aligns to stays in place, so the text doesn't appear to move.
void CLinkLabel::FitToText() {
  if (!m_pWnd || !m_bFitToText) return;
  Rect r = m_pWnd->GetWindowRect();
  platform::Size ext;
  if (std::unique_ptr<platform::DrawContext> dc = m_pWnd->MeasuringContext()) {
    dc->SelectFont(m_font);
    ext = dc->GetTextExtent(m_strCaption);
  }
  if (m_dwStyle & SS_CENTERIMAGE) {
    // A height of 20 with text of 14 gives 3, taken from the top and the bottom. Text of 26 gives
    // -3, so the window grows to 26 instead.
    const int dy = (r.Height() - ext.cy) / 2;  // truncates toward zero
    r.top += dy;
    r.bottom -= dy;
  } else {
    r.bottom = r.top + ext.cy;
  }
  if (m_dwStyle & SS_CENTER) {
    const int dx = (r.Width() - ext.cx) / 2;
    r.left += dx;
    r.right -= dx;
  } else if (m_dwStyle & SS_RIGHT) {
    r.left = r.right - ext.cx;
  } else {
    r.right = r.left + ext.cx;
  }
  m_pWnd->SetWindowRect(r);
}

void CLinkLabel::LoadHandCursor() {
  // The platform's own pointing hand stands in for the help program's.
  if (!m_bHandCursor) m_bHandCursor = true;
}

int CLinkLabel::OpenTarget(const std::string& target, int showCmd) {
  return m_opener ? m_opener(target, showCmd) : platform::SE_ERR_NOASSOC;
}

std::string CLinkLabel::OpenErrorText(int code) {
  for (const res::CodeTextRes& e : res::LinkOpenErrors())
    if (e.code == code) return res::Tr(e.text);
  const std::string format = res::Tr(res::TEXT_LINK_UNKNOWN_ERROR);
  char buf[160];
  // The translated format has to take exactly one int. Longer text is cut to the 159 characters
  // that fit before the terminator.
  std::snprintf(buf, sizeof buf, format.c_str(), code);
  return buf;
}

void CLinkLabel::ShowOpenError(int code) {
  // Owned by the window that holds the link (the About box stays in front
  // after it), with the program's own box look.
  const std::string text = res::Tr(res::TEXT_LINK_OPEN_FAILED) + OpenErrorText(code);
  const unsigned style = platform::box::Ok | platform::box::IconWarning;
  if (m_pWnd) {
    m_pWnd->ShowMessageBox(text, std::string(res::TEXT_APP_NAME), style);
  } else {
    CurrentDesktop().ShowMessageBox(text, std::string(res::TEXT_APP_NAME), style);
  }
}

void CLinkLabel::Attach(platform::Window* window, const std::string& caption, unsigned style,
                        const platform::FontDesc& font) {
  // The window is borrowed: this bare pointer is used until Detach, so the window has to live at
  // least that long.
  m_pWnd = window;
  m_strCaption = caption;
  m_dwStyle = style;
  m_font = font;
  PreSubclassWindow();
}

void CLinkLabel::Detach() {
  // The capture has to be released while the pointer is still there. An opening under way isn't
  // cancelled; OnOpened can handle its result without a window.
  if (m_pWnd && m_bHover && m_pWnd->HasCapture()) m_pWnd->ReleaseCapture();
  m_bHover = m_bPressed = false;
  m_pWnd = nullptr;
}

void CLinkLabel::PreSubclassWindow() {
  if (!m_pWnd) return;
  m_dwStyle |= SS_NOTIFY;
  // Caption and target fill in for each other when one is empty. This comes before the fitting and
  // the tooltip, which use them.
  if (m_strTarget.empty()) m_strTarget = m_strCaption;
  if (m_strCaption.empty()) m_strCaption = m_strTarget;
  m_font.underline = m_bUnderlined;
  m_pWnd->Invalidate(true);
  FitToText();
  LoadHandCursor();
  m_pWnd->SetToolTip(m_strTarget);
}

Color CLinkLabel::OnReflectColor() const {
  if (m_bHover) return m_crHover;
  return m_bOpened ? m_crOpened : m_crNormal;
}

void CLinkLabel::OnPaint(platform::DrawContext& dc) {
  if (!m_pWnd) return;
  Rect client = m_pWnd->GetClientRect();
  dc.FillSolidRect(client, m_crBackground == platform::kNoColor
                               ? CurrentDesktop().SystemColor(SysColor::BtnFace)
                               : m_crBackground);
  dc.SelectFont(m_font);
  dc.SetBkMode(platform::BkMode::Transparent);
  dc.SetTextColor(OnReflectColor());
  // Without this flag an '&' in an address would be taken as a mnemonic mark and not drawn.
  unsigned format = platform::DT_NOPREFIX;
  if (m_dwStyle & SS_CENTER)
    format |= platform::DT_CENTER;
  else if (m_dwStyle & SS_RIGHT)
    format |= platform::DT_RIGHT;
  if (m_dwStyle & SS_CENTERIMAGE)
    format |= platform::DT_VCENTER | platform::DT_SINGLELINE;
  else
    format |= platform::DT_WORDBREAK;
  dc.DrawText(m_strCaption, client, format);
  if (m_bFocused) {
    const Color c = OnReflectColor();
    dc.Draw3dRect(m_pWnd->GetClientRect(), c, c);
  }
}

bool CLinkLabel::OnKeyDown(int virtualKey, unsigned, unsigned) {
  if (virtualKey != platform::key::Enter && virtualKey != platform::key::Space) return false;
  if (m_pWnd) OnLinkClicked();
  return true;
}

void CLinkLabel::OnSetFocus() {
  m_bFocused = true;
  if (m_pWnd) m_pWnd->Invalidate(true);
}

void CLinkLabel::OnKillFocus() {
  m_bFocused = false;
  if (m_pWnd) m_pWnd->Invalidate(true);
}

void CLinkLabel::RedrawNow() {
  if (m_pWnd) m_pWnd->RepaintNow();
}

void CLinkLabel::LeaveHover(bool releaseCapture) {
  if (!m_bHover) return;
  // Cleared before the capture is released, so an OnCaptureLost that the release sets off finds no
  // hover and does nothing more here.
  m_bHover = false;
  if (releaseCapture && m_pWnd && m_pWnd->HasCapture()) m_pWnd->ReleaseCapture();
  RedrawNow();
}

void CLinkLabel::OnMouseMove(unsigned, platform::Point p) {
  if (!m_pWnd) return;
  // The capture taken on entering keeps moves outside the window coming here, which is how leaving
  // is noticed.
  if (m_bHover) {
    if (m_pWnd->GetClientRect().Contains(p)) return;
    // Leaving drops the press, so pressing, dragging out and back in, and then releasing isn't a
    // click.
    m_bPressed = false;
    LeaveHover(true);
  } else {
    m_bHover = true;
    RedrawNow();
    m_pWnd->SetCapture();
  }
}

void CLinkLabel::OnLButtonDown(unsigned, platform::Point p) {
  m_bPressed = m_pWnd && m_pWnd->GetClientRect().Contains(p);
}

void CLinkLabel::OnLButtonUp(unsigned, platform::Point p) {
  const bool click = m_bPressed && m_pWnd && m_pWnd->GetClientRect().Contains(p);
  m_bPressed = false;
  if (click) OnLinkClicked();
}

bool CLinkLabel::OnSetCursor() {
  if (!m_bHandCursor || !m_pWnd) return false;
  m_pWnd->SetCursor(platform::Cursor::Hand);
  return true;
}

void CLinkLabel::OnCaptureLost() {
  // Another window took the mouse: the pointer is no longer ours to track.
  m_bPressed = false;
  // The capture has already gone to someone else, so there is none to release.
  LeaveHover(false);
}

void CLinkLabel::OnLinkClicked() {
  // The browser or the error box takes the mouse next; let go of it first.
  LeaveHover(true);
  // One opening at a time: a second click while the first is under way
  // would start a second browser.
  if (m_bOpening) return;
  m_bOpening = true;
  // Starting the browser can take seconds: it runs away from the window's
  // thread, and the outcome comes back to it, unless the link has gone.
  std::weak_ptr<int> alive = m_alive;
  Opener opener = m_opener;
  const std::string target = m_strTarget;
  CurrentDesktop().RunInBackground(
      [opener, target] { return opener ? opener(target, platform::SW_SHOW) : platform::SE_ERR_NOASSOC; },
      [this, alive](int result) {
        if (alive.expired()) return;
        // Cleared before the result is handled, so a failed opening that ends in the error box
        // doesn't leave the link blocked.
        m_bOpening = false;
        OnOpened(result);
      });
}

void CLinkLabel::OnOpened(int result) {
  // 33 counts as opened, 32 as an error code. A failure also clears the mark of an earlier
  // success, so the normal colour returns.
  m_bOpened = result > 32;
  if (m_bOpened) {
    SetOpened(true);
  } else {
    if (m_pWnd) m_pWnd->Invalidate(true);
    CurrentDesktop().AlertBeep(platform::box::IconWarning);
    ShowOpenError(result);
  }
}

}  // namespace tavro::controls
