// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/StatusPane.h"

#include "frame/PaneStatusBar.h"
#include "platform/Desktop.h"

namespace tavro::frame {

using platform::Color;
using platform::CurrentDesktop;
using platform::SysColor;

CStatusPane::CStatusPane() { Reset(); }

CStatusPane::CStatusPane(const CStatusPane& other) { CopyFrom(other); }

// The pane stays with its own bar: m_pBar is left as it was, since the source may belong to
// another bar or to none.
CStatusPane& CStatusPane::operator=(const CStatusPane& other) {
  if (this != &other) {
    m_pProgress.reset();
    CopyFrom(other);
  }
  return *this;
}

// The control and the bar pointer are taken in the initialisers because CopyFrom carries neither.
// The source keeps its texts, colours and m_pBar but has no control left.
CStatusPane::CStatusPane(CStatusPane&& other) noexcept
    : m_pProgress(std::move(other.m_pProgress)), m_pBar(other.m_pBar) {
  CopyFrom(other);
}

CStatusPane& CStatusPane::operator=(CStatusPane&& other) noexcept {
  if (this != &other) {
    m_pProgress = std::move(other.m_pProgress);
    CopyFrom(other);
  }
  return *this;
}

CStatusPane::~CStatusPane() = default;

// Copies the plain values only. Each caller settles m_pProgress and m_pBar itself, as copying and
// moving treat them differently.
void CStatusPane::CopyFrom(const CStatusPane& other) {
  for (int i = 0; i < 2; ++i) {
    m_crText[i] = other.m_crText[i];
    m_crBack[i] = other.m_crBack[i];
    m_strText[i] = other.m_strText[i];
  }
  m_logFont = other.m_logFont;
  m_dwStyle = other.m_dwStyle;
  m_nScrollX = other.m_nScrollX;
  m_nScrollY = other.m_nScrollY;
}

// Slot 1 of each pair is the enabled variant and slot 0 the disabled one, the reverse of the
// parameter order.
void CStatusPane::SetText(const std::string& text, const std::string& disabledText) {
  m_strText[1] = text;
  m_strText[0] = disabledText;
}

std::string CStatusPane::GetText(bool enabled) const { return m_strText[enabled ? 1 : 0]; }

void CStatusPane::SetBackColor(Color color, Color disabledColor) {
  m_crBack[1] = color;
  // The menu colour is looked up now and stored, so a later change of the system colours does not
  // reach this pane.
  m_crBack[0] = disabledColor == platform::kNoColor ? CurrentDesktop().SystemColor(SysColor::Menu)
                                                    : disabledColor;
}

void CStatusPane::SetFont(int pointTenths, const std::string& face) {
  // What a point-size font creation without a device context describes:
  // only the face and the character height at the screen's resolution.
  platform::FontDesc desc;
  desc.face = face;
  const long long dpi = CurrentDesktop().ScreenDpiY();
  // 720 is 72 points per inch times ten. 95 tenths at 96 dpi give 9120 / 720, cut to 12 and stored
  // as -12; the minus sign marks a character height, not a cell height.
  desc.height = -static_cast<int>(static_cast<long long>(pointTenths) * dpi / 720);
  m_logFont = desc;
}

void CStatusPane::SetStyle(std::uint32_t style) {
  m_dwStyle = style;
  if (style & SPS_PROGRESS) {
    if (!m_pProgress) {
      // A child of the pane's own status bar; failure is not reported,
      // painting then leaves the pane empty.
      platform::Window* wnd = m_pBar ? m_pBar->GetWindow() : nullptr;
      if (wnd) m_pProgress = wnd->CreateProgressControl((style & SPS_SMOOTH) != 0);
    }
  } else {
    m_pProgress.reset();
  }
  // Comes last, so that the bar finds the new style and control in place.
  if (m_pBar) m_pBar->OnPaneStyleChanged();
}

void CStatusPane::Reset() {
  platform::Desktop& desktop = CurrentDesktop();
  m_crBack[0] = m_crBack[1] = desktop.SystemColor(SysColor::Menu);
  m_crText[1] = desktop.SystemColor(SysColor::MenuText);
  m_dwStyle = SPS_TEXT;
  const Color back = m_crBack[1];
  // Disabled text takes the background at half brightness: (236, 233, 216) becomes (118, 116,
  // 108).
  m_crText[0] = platform::Rgb(platform::RedOf(back) >> 1, platform::GreenOf(back) >> 1,
                              platform::BlueOf(back) >> 1);
  m_logFont = desktop.GuiFont();
  m_pProgress.reset();
  if (m_pBar) m_pBar->OnPaneStyleChanged();
}

void CStatusPane::AdvanceScrollX(platform::Rect& r, int limit, int restart) {
  // The limit itself is still used: with limit 50 and restart -20, 50 is followed by -20, which
  // moves the left edge 20 pixels right.
  if (++m_nScrollX > limit) m_nScrollX = restart;
  r.left -= m_nScrollX;
}

void CStatusPane::AdvanceScrollY(platform::Rect& r, int limit, int restart) {
  if (++m_nScrollY > limit) m_nScrollY = restart;
  r.top -= m_nScrollY;
}

}  // namespace tavro::frame
