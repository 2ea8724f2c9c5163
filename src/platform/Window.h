// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window services a self-painted control uses. A host window (wx) or the
// fake backend implements them; the control never sees the toolkit.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/DrawContext.h"
#include "platform/Geometry.h"

namespace tavro::platform {

enum class ScrollBar { Horizontal, Vertical };

struct ScrollInfo {
  int min = 0;
  int max = 0;
  int page = 0;
  int pos = 0;
  bool disableNoScroll = true;  // stays visible, greyed, when all fits
  friend bool operator==(const ScrollInfo&, const ScrollInfo&) = default;
};

struct MenuItem {
  int id = 0;  // 0 with separator
  std::string text;
  bool separator = false;
  bool enabled = true;  // false: greyed and disabled
};

enum class Cursor { Arrow, Hand, IBeam };

// A mouse event a control passes on to the window that owns it.
enum class MouseMessage {
  Move,
  LeftDown,
  LeftUp,
  LeftDoubleClick,
  RightDown,
  RightUp,
  RightDoubleClick,
  MiddleDown,
  MiddleUp,
  MiddleDoubleClick,
};
struct OwnerMouseEvent {
  MouseMessage message = MouseMessage::Move;
  unsigned buttons = 0;  // mouse:: flags
  Point point;           // in the control's client coordinates
  friend bool operator==(const OwnerMouseEvent&, const OwnerMouseEvent&) = default;
};

// A child progress bar: range, position, step, clamped to the range.
class ProgressControl {
 public:
  virtual ~ProgressControl() = default;
  virtual void SetRange(int lower, int upper) = 0;
  virtual void SetPos(int pos) = 0;
  virtual void DeltaPos(int delta) = 0;
  virtual int GetPos() const = 0;
  virtual int GetLower() const = 0;
  virtual int GetUpper() const = 0;
  virtual void Move(const Rect& r) = 0;  // in the parent's client coordinates
  virtual Rect GetRect() const = 0;
  virtual bool IsSmooth() const = 0;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual Rect GetClientRect() = 0;
  // This window's rectangle in its parent's client coordinates, and moving it.
  virtual Rect GetWindowRect() = 0;
  virtual void SetWindowRect(const Rect& r) = 0;
  virtual Point ClientToScreen(Point p) = 0;

  virtual void Invalidate(bool erase = false) = 0;
  // Invalidates and paints before returning.
  virtual void RepaintNow() = 0;
  // A context for measuring outside a paint (fonts, extents).
  virtual std::unique_ptr<DrawContext> MeasuringContext() = 0;

  // Caret: one per window, a solid block, hidden when created.
  virtual void CreateCaret(int width, int height) = 0;
  virtual void DestroyCaret() = 0;
  virtual void SetCaretPos(int x, int y) = 0;
  virtual void ShowCaret() = 0;
  virtual void HideCaret() = 0;

  virtual void SetScrollInfo(ScrollBar bar, const ScrollInfo& info, bool redraw) = 0;
  virtual void SetScrollPos(ScrollBar bar, int pos, bool redraw) = 0;
  virtual void EnableScrollBar(ScrollBar bar, bool enable) = 0;

  virtual void SetCapture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual bool HasCapture() = 0;
  virtual void SetFocus() = 0;
  virtual bool HasFocus() = 0;
  // True when the pointer, pressed at the given screen point, leaves the
  // drag rectangle before the button is released.
  virtual bool DetectDrag(Point screenPoint) = 0;
  // GetKeyState(vk) < 0: key::Shift, key::Control, key::Alt.
  virtual bool IsKeyDown(int vk) = 0;

  // Shows a popup menu at a screen point; returns the chosen id, 0 for none.
  virtual int ShowPopupMenu(const std::vector<MenuItem>& items, Point screenPoint) = 0;

  virtual bool StartTimer(unsigned id, unsigned periodMs) = 0;
  virtual void StopTimer(unsigned id) = 0;

  virtual void SetCursor(Cursor c) = 0;
  virtual void SetToolTip(const std::string& text) = 0;

  // A child progress bar of this window; nullptr when it cannot be made.
  virtual std::unique_ptr<ProgressControl> CreateProgressControl(bool smooth) = 0;

  // Hands a mouse event to the owner window before returning.
  virtual void ForwardMouseToOwner(const OwnerMouseEvent& event) = 0;

  // A modal message box owned by the window that holds this one (styles
  // and answers of Desktop.h); the window behind it comes back to the
  // front when it closes. By default the desktop's box over the main window.
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style);
};

}  // namespace tavro::platform
