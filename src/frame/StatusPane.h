// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One pane object of the status bar: what is drawn inside an indicator pane
// (text in its own font and colours, a bitmap by resource name, or an
// embedded progress control), each with a variant for a disabled pane.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/Window.h"

namespace tavro::frame {

class CPaneStatusBar;

// Pane-object styles (m_dwStyle).
enum : std::uint32_t {
  SPS_FORMAT_MASK = 0x000FFFFF,
  SPS_KIND_MASK = 0x00F00000,
  SPS_TEXT = 0x00100000,
  SPS_TEXT2 = 0x00200000,
  SPS_BITMAP = 0x00400000,
  SPS_PROGRESS = 0x00800000,
  SPS_ANIMATE_MASK = 0x0F000000,
  SPS_HSCROLL = 0x01000000,
  SPS_VSCROLL = 0x02000000,
  SPS_TILE = 0x10000000,
  SPS_STRETCH = 0x20000000,
  SPS_SMOOTH = 0x40000000,
};

// Bitmap-pane alignment bits (inside SPS_FORMAT_MASK).
enum : std::uint32_t {
  SPS_ALIGN_HCENTER = 0x1,
  SPS_ALIGN_RIGHT = 0x2,
  SPS_ALIGN_VCENTER = 0x4,
  SPS_ALIGN_BOTTOM = 0x8,
};

class CStatusPane {
 public:
  CStatusPane();
  // Copies take everything but the progress control: a copy has none, and
  // an assignment also destroys the target's own.
  CStatusPane(const CStatusPane& other);
  CStatusPane& operator=(const CStatusPane& other);
  // Moves hand the control over (the pane array may reallocate).
  CStatusPane(CStatusPane&& other) noexcept;
  CStatusPane& operator=(CStatusPane&& other) noexcept;
  virtual ~CStatusPane();

  void SetText(const std::string& text, const std::string& disabledText);
  std::string GetText(bool enabled) const;
  // A disabled colour of kNoColor (-1) takes the system menu colour.
  void SetBackColor(platform::Color color, platform::Color disabledColor = platform::kNoColor);
  // Point size in tenths of a point, as a point-size font creation makes it.
  void SetFont(int pointTenths, const std::string& face);
  // Also places a new progress control and starts or stops the bar's
  // refresh timer, when the pane is one of a bar's.
  void SetStyle(std::uint32_t style);
  void Reset();

  // The scroll counters, advanced by the bar's timer tick: advance by one,
  // restart past the limit, and shift the rectangle's left (top) edge by
  // the counter. Painting shifts by the counters as they stand.
  void AdvanceScrollX(platform::Rect& r, int limit, int restart);
  void AdvanceScrollY(platform::Rect& r, int limit, int restart);

  platform::Color m_crText[2];
  platform::Color m_crBack[2];
  std::string m_strText[2];
  std::unique_ptr<platform::ProgressControl> m_pProgress;
  platform::FontDesc m_logFont;
  std::uint32_t m_dwStyle = SPS_TEXT;
  int m_nScrollX = 0;
  int m_nScrollY = 0;

 private:
  friend class CPaneStatusBar;
  void CopyFrom(const CStatusPane& other);

  // The bar whose pane this is (set by the bar, never copied); nullptr for
  // a pane of its own.
  CPaneStatusBar* m_pBar = nullptr;
};

}  // namespace tavro::frame
