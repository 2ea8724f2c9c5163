// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a host window forwards to a self-painted control. Handlers take the
// Windows-style arguments (key codes of Keys.h, MK_ flags, client points);
// the host translates its toolkit's events into these calls.
#include <cstdint>

#include "platform/DrawContext.h"
#include "platform/Geometry.h"

namespace tavro::platform {

class ControlHandler {
 public:
  virtual ~ControlHandler() = default;

  virtual void OnPaint(DrawContext& dc) {}
  virtual void OnSize(int width, int height) {}
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  // Returns false when the key is not the control's, so the host lets the
  // toolkit turn it into a character for OnChar.
  virtual bool OnKeyDown(int virtualKey, unsigned repeat, unsigned flags) { return false; }
  virtual void OnChar(unsigned code, unsigned repeat, unsigned flags) {}
  virtual void OnLButtonDown(unsigned keyFlags, Point p) {}
  virtual void OnLButtonUp(unsigned keyFlags, Point p) {}
  virtual void OnLButtonDblClk(unsigned keyFlags, Point p) {}
  virtual void OnRButtonDown(unsigned keyFlags, Point p) {}
  virtual void OnRButtonUp(unsigned keyFlags, Point p) {}
  virtual void OnMouseMove(unsigned keyFlags, Point p) {}
  virtual bool OnMouseWheel(unsigned keyFlags, short delta, Point p) { return false; }
  virtual void OnVScroll(int code, int thumbPos) {}
  virtual void OnHScroll(int code, int thumbPos) {}
  // screenPoint (-1, -1) when raised from the keyboard.
  virtual void OnContextMenu(Point screenPoint) {}
  virtual void OnCommand(int id) {}
  virtual void OnTimer(unsigned id) {}
  virtual void OnCaptureLost() {}
  // Returns true when the control set the cursor itself.
  virtual bool OnSetCursor() { return false; }
};

}  // namespace tavro::platform
