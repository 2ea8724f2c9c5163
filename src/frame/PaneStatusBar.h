// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The owner-drawn status bar: the platform part (indicator ids, pane styles,
// widths, texts and the layout of pane rectangles, as a Windows status bar
// keeps them) plus one CStatusPane per indicator, and the whole paint.
// Toolkit-free: a host window hands it a platform::Window and forwards its
// events through platform::ControlHandler.
//
// Paint only reads and draws. What changes over time changes in the
// handlers: a pane's style change and the size handler place the progress
// controls and start or stop the refresh timer, and the timer's tick moves
// the scrolling panes on by one pixel.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/StatusPane.h"
#include "platform/Control.h"
#include "platform/DrawContext.h"
#include "platform/Window.h"

namespace tavro::frame {

// Platform pane styles.
enum : unsigned {
  SBPS_NORMAL = 0x0000,
  SBPS_NOBORDERS = 0x0100,
  SBPS_POPOUT = 0x0200,
  SBPS_DISABLED = 0x04000000,
  SBPS_STRETCH = 0x08000000,
};

inline constexpr unsigned kStatusBarTimerId = 20000;
inline constexpr unsigned kStatusBarTimerMs = 100;
inline constexpr int kSizeGripLines = 17;

// Layout of the platform pane rectangles, as the Windows status bar does it.
inline constexpr int kPaneTop = 2;        // gap above every pane
inline constexpr int kPaneGap = 2;        // between two panes
inline constexpr int kPaneExtra = 6;      // 3 pixels either side of the width
inline constexpr int kSizeGripSpace = 16; // kept free for the grip at the right

struct StatusPaneInfo {
  unsigned id = 0;
  unsigned style = SBPS_NORMAL;
  int width = 0;
  std::string text;  // the platform text: the indicator's string
};

class CPaneStatusBar : public platform::ControlHandler {
 public:
  // The string of an indicator id; nullopt when there is none.
  using IndicatorText = std::function<std::optional<std::string>(unsigned id)>;

  CPaneStatusBar();
  ~CPaneStatusBar() override;
  CPaneStatusBar(const CPaneStatusBar&) = delete;
  CPaneStatusBar& operator=(const CPaneStatusBar&) = delete;

  // barWindow: the bar's window as the host made it (nullptr when making
  // it failed). Shows "Unable to create Statusbar." and returns false when
  // the window is missing or an indicator has no string.
  bool CreateBar(platform::Window* barWindow, IndicatorText texts, const unsigned* ids, int count,
                 unsigned firstPaneStyle);
  virtual bool SetIndicators(const unsigned* ids, int count);

  // index: 0 to GetPaneCount() - 1; anything else stops the program rather
  // than touch memory that is no pane.
  CStatusPane& GetPane(int index);
  int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
  unsigned ChangePaneStyle(int index, unsigned style);
  int ChangePaneWidth(int index, int width);

  // The platform part.
  bool GetPaneInfo(int index, StatusPaneInfo& info) const;
  void SetPaneInfo(int index, unsigned id, unsigned style, int width);
  unsigned GetPaneStyle(int index) const;
  std::string GetPaneText(int index) const;
  platform::Rect GetItemRect(int index);

  platform::Window* GetWindow() const { return m_pWnd; }
  // Whether the bar's parent is maximised (no size grip then); false when
  // unset. Maximising resizes the bar, whose size handler then lays it out.
  void SetParentZoomedQuery(std::function<bool()> query) { m_isParentZoomed = std::move(query); }
  // Invalidates the whole bar without erasing.
  void InvalidateBar();

  // Handlers.
  void OnPaint(platform::DrawContext& dc) override;
  void OnSize(int width, int height) override;
  // The refresh timer's tick advances the scroll counters and repaints.
  void OnTimer(unsigned id) override;
  // The bar's window is being destroyed: stops the timer and forgets it.
  void OnDestroy();
  // Any of the ten mouse messages: sent on to the owner, position packed.
  void OnMouseMessage(platform::MouseMessage message, unsigned keyFlags, platform::Point p);
  void OnLButtonDown(unsigned keyFlags, platform::Point p) override;
  void OnLButtonUp(unsigned keyFlags, platform::Point p) override;
  void OnLButtonDblClk(unsigned keyFlags, platform::Point p) override;
  void OnRButtonDown(unsigned keyFlags, platform::Point p) override;
  void OnRButtonUp(unsigned keyFlags, platform::Point p) override;
  void OnMouseMove(unsigned keyFlags, platform::Point p) override;

  unsigned m_nTimerID = 0;

 protected:
  // Paint steps: draw pane index into its content rectangle r.
  void DrawPaneText(platform::DrawContext& dc, int index, platform::Rect& r, const CStatusPane& pane);
  void DrawPaneBitmap(platform::DrawContext& dc, int index, platform::Rect& r, const CStatusPane& pane);
  void DrawSizeGrip(platform::DrawContext& dc);

 private:
  friend class CStatusPane;

  bool BaseSetIndicators(const unsigned* ids, int count);
  std::vector<platform::Rect> Layout();
  // A pane's style changed: its control and the timer follow.
  void OnPaneStyleChanged();
  // Moves each progress control over its pane's whole rectangle.
  void PlaceProgress();
  // Runs the refresh timer while a pane is animated, stops it otherwise.
  void UpdateTimer();
  // One pixel on for every scrolling pane that has something to show.
  void AdvanceScrolling();
  bool PaneEnabled(int index) const { return !(GetPaneStyle(index) & SBPS_DISABLED); }
  // What a text pane shows: its own text, else the platform text.
  std::string TextToDraw(int index, const CStatusPane& pane) const;

  std::vector<CStatusPane> m_panes;
  std::vector<StatusPaneInfo> m_info;
  platform::Window* m_pWnd = nullptr;  // the bar's window; its owner gets the mouse
  IndicatorText m_texts;
  std::function<bool()> m_isParentZoomed;
};

}  // namespace tavro::frame
