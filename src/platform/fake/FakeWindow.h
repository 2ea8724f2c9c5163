// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window for tests: every service of Window is recorded or scripted, and
// RepaintNow paints the attached handler into a fresh RecordingDrawContext.
//
// Defaults: client size as constructed, window rectangle (0, 0, w, h), screen
// origin (0, 0), no focus, no capture, no caret, scroll bars 0..0 enabled,
// DetectDrag false, no key down, popup menus choose nothing.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/Window.h"
#include "platform/fake/RecordingDrawContext.h"

namespace tavro::platform::fake {

// Windows caret semantics: created hidden (hide level 1), HideCaret raises the
// level, ShowCaret lowers it down to 0; visible only at level 0.
struct CaretState {
  bool exists = false;
  int width = 0, height = 0;
  int x = 0, y = 0;
  int hideLevel = 0;
  bool Visible() const { return exists && hideLevel == 0; }
  Rect Bounds() const { return {x, y, x + width, y + height}; }
};

struct ScrollState {
  ScrollInfo info;
  bool enabled = true;
  int setInfoCount = 0;   // SetScrollInfo calls
  int setPosCount = 0;    // SetScrollPos calls
  bool lastRedraw = false;
  // Shown: the range exceeds a page, or disableNoScroll keeps it visible.
  bool Shown() const {
    return info.disableNoScroll || info.max - info.min + 1 > std::max(info.page, 1);
  }
};

struct PopupMenuCall {
  std::vector<MenuItem> items;
  Point screenPoint;
  int result = 0;
};

class FakeProgressControl;

class FakeWindow : public Window {
 public:
  explicit FakeWindow(int width = 0, int height = 0);
  ~FakeWindow() override;
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;

  // ---- test side ---------------------------------------------------------
  // The handler RepaintNow/Paint paint and the window's own events reach
  // (focus, size, timers, capture loss). Not owned.
  void Attach(ControlHandler* handler) { m_handler = handler; }
  ControlHandler* Handler() const { return m_handler; }

  // Sets the client size without telling the handler; Resize also calls OnSize.
  void SetClientSize(int width, int height);
  void Resize(int width, int height);
  void SetScreenOrigin(Point origin) { m_screenOrigin = origin; }

  // A paint as the system would send it; returns the context painted.
  RecordingDrawContext& Paint();
  // The context of the last paint (empty before the first one).
  RecordingDrawContext& LastPaint() { return *m_lastPaint; }
  int PaintCount() const { return m_paintCount; }
  int RepaintCount() const { return m_repaintCount; }
  int InvalidateCount() const { return m_invalidateCount; }
  // Invalidated since the last paint; PaintIfNeeded paints then, as the
  // system's next paint message would.
  bool NeedsPaint() const { return m_needsPaint; }
  bool PaintIfNeeded();
  bool LastInvalidateErased() const { return m_lastErase; }
  void ResetCounters();

  const CaretState& Caret() const { return m_caret; }
  int CaretCreateCount() const { return m_caretCreates; }

  const ScrollState& Scroll(ScrollBar bar) const { return m_scroll[Index(bar)]; }

  // Focus changes from outside (they call OnSetFocus / OnKillFocus).
  void GiveFocus();
  void TakeFocus();
  // The system takes the capture away (calls OnCaptureLost).
  void LoseCapture();
  int SetCaptureCount() const { return m_setCaptureCount; }

  // DetectDrag answers, in order; false once the queue is empty.
  void QueueDragDetect(bool answer) { m_dragAnswers.push_back(answer); }
  const std::vector<Point>& DragDetectPoints() const { return m_dragPoints; }

  void SetKeyDown(int vk, bool down);

  // Popup-menu choices, in order (0 = dismissed). A choice that is not an
  // enabled item of the menu shown returns 0, as a real menu would.
  void QueueMenuChoice(int id) { m_menuChoices.push_back(id); }
  const std::vector<PopupMenuCall>& PopupMenus() const { return m_menus; }

  // Active timers: id -> period in ms.
  const std::map<unsigned, unsigned>& Timers() const { return m_timers; }
  bool HasTimer(unsigned id) const { return m_timers.count(id) != 0; }
  // Calls OnTimer(id) when that timer is active; returns whether it was.
  bool FireTimer(unsigned id);
  // StartTimer fails while set.
  void FailTimers(bool fail) { m_failTimers = fail; }

  Cursor CurrentCursor() const { return m_cursor; }
  const std::string& ToolTip() const { return m_toolTip; }

  // Progress controls made by this window and still alive.
  std::vector<FakeProgressControl*> ProgressControls() const;
  int ProgressControlsCreated() const { return m_progressCreated; }
  void FailProgressControls(bool fail) { m_failProgress = fail; }

  const std::vector<OwnerMouseEvent>& OwnerMessages() const { return m_ownerMessages; }
  // Called for every forwarded event when set.
  void SetOwnerHook(std::function<void(const OwnerMouseEvent&)> hook) { m_ownerHook = std::move(hook); }

  // ---- Window ------------------------------------------------------------
  Rect GetClientRect() override;
  Rect GetWindowRect() override;
  void SetWindowRect(const Rect& r) override;
  Point ClientToScreen(Point p) override;
  void Invalidate(bool erase = false) override;
  void RepaintNow() override;
  std::unique_ptr<DrawContext> MeasuringContext() override;
  void CreateCaret(int width, int height) override;
  void DestroyCaret() override;
  void SetCaretPos(int x, int y) override;
  void ShowCaret() override;
  void HideCaret() override;
  void SetScrollInfo(ScrollBar bar, const ScrollInfo& info, bool redraw) override;
  void SetScrollPos(ScrollBar bar, int pos, bool redraw) override;
  void EnableScrollBar(ScrollBar bar, bool enable) override;
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() override;
  void SetFocus() override;
  bool HasFocus() override;
  bool DetectDrag(Point screenPoint) override;
  bool IsKeyDown(int vk) override;
  int ShowPopupMenu(const std::vector<MenuItem>& items, Point screenPoint) override;
  bool StartTimer(unsigned id, unsigned periodMs) override;
  void StopTimer(unsigned id) override;
  void SetCursor(Cursor c) override;
  void SetToolTip(const std::string& text) override;
  std::unique_ptr<ProgressControl> CreateProgressControl(bool smooth) override;
  void ForwardMouseToOwner(const OwnerMouseEvent& event) override;
  // Counted here, then shown through the desktop (which records it).
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  int MessageBoxCount() const { return m_messageBoxes; }

  // Shared with the progress controls so either may go first.
  struct ChildRegistry {
    std::set<FakeProgressControl*> live;
  };

 private:
  static int Index(ScrollBar bar) { return bar == ScrollBar::Vertical ? 1 : 0; }
  static void ClampScroll(ScrollInfo& info);

  ControlHandler* m_handler = nullptr;
  int m_width, m_height;
  Rect m_windowRect;
  Point m_screenOrigin;
  std::unique_ptr<RecordingDrawContext> m_lastPaint;
  int m_paintCount = 0, m_repaintCount = 0, m_invalidateCount = 0;
  bool m_lastErase = false;
  bool m_needsPaint = false;
  CaretState m_caret;
  int m_caretCreates = 0;
  ScrollState m_scroll[2];
  bool m_capture = false;
  int m_setCaptureCount = 0;
  bool m_focus = false;
  std::deque<bool> m_dragAnswers;
  std::vector<Point> m_dragPoints;
  std::set<int> m_keysDown;
  std::deque<int> m_menuChoices;
  std::vector<PopupMenuCall> m_menus;
  std::map<unsigned, unsigned> m_timers;
  bool m_failTimers = false;
  Cursor m_cursor = Cursor::Arrow;
  int m_messageBoxes = 0;
  std::string m_toolTip;
  std::shared_ptr<ChildRegistry> m_children;
  int m_progressCreated = 0;
  bool m_failProgress = false;
  std::vector<OwnerMouseEvent> m_ownerMessages;
  std::function<void(const OwnerMouseEvent&)> m_ownerHook;
};

// A progress bar as the platform's: range 0..100 and position 0 at first,
// every position clamped into the range (a step past the top leaves it full).
class FakeProgressControl : public ProgressControl {
 public:
  explicit FakeProgressControl(bool smooth,
                               std::shared_ptr<FakeWindow::ChildRegistry> registry = nullptr);
  ~FakeProgressControl() override;

  void SetRange(int lower, int upper) override;
  void SetPos(int pos) override;
  void DeltaPos(int delta) override;
  int GetPos() const override { return m_pos; }
  int GetLower() const override { return m_lower; }
  int GetUpper() const override { return m_upper; }
  void Move(const Rect& r) override;
  Rect GetRect() const override { return m_rect; }
  bool IsSmooth() const override { return m_smooth; }

  // False once the parent window is gone (the platform destroyed it).
  bool ParentAlive() const { return m_registry != nullptr; }
  void ParentDestroyed() { m_registry.reset(); }

 private:
  int Clamp(int v) const { return v < m_lower ? m_lower : (v > m_upper ? m_upper : v); }

  bool m_smooth;
  std::shared_ptr<FakeWindow::ChildRegistry> m_registry;
  int m_lower = 0, m_upper = 100, m_pos = 0;
  Rect m_rect;
};

}  // namespace tavro::platform::fake
