// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Window services over any wxWindow, forwarding its events to a
// ControlHandler with Windows-style arguments. WxControlHost uses one for
// itself; a wx class that must stay what it is (a status bar, a static text)
// can be given one too:
//
//   WxWindowAdapter adapter(myStatusBar, &paneRules);
//   paneRules.Attach(adapter);           // the rules see a platform Window
//
// The window may go first: the adapter notices its destruction and its
// services then do nothing.
//
// Units: the handler sees logical units, the 96-dpi pixels it is drawn for;
// where the toolkit works in device pixels at a finer resolution (wxMSW at
// 144 dpi) sizes, pointer positions and the caret are converted and the
// paint is drawn at the device's scale, so the control grows with the rest.
//
// Paint: the handler paints into an off-screen bitmap through a
// WxDrawContext, the caret is inverted into that bitmap, and the bitmap is
// copied to the window once. The caret is never a wxCaret: it is drawn here,
// blinking with its own timer, only while shown and while the window has the
// focus. User-interface thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "platform/Control.h"
#include "platform/DeviceScale.h"
#include "platform/Window.h"

namespace tavro::platform::wx {

// Windows virtual-key code for a wx key code, 0 for keys without one.
int ToVirtualKey(int wxKeyCode);
// The character code a Windows character message would carry for a wx char
// event, or -1 when Windows sends none (Delete, arrows, Alt+key...).
long ToCharCode(const wxKeyEvent& e);
// MK_ flags from a mouse event's state.
unsigned MouseKeyFlags(const wxMouseState& s);

class WxWindowAdapter : public Window, public wxEvtHandler {
 public:
  using OwnerHook = std::function<void(const OwnerMouseEvent&)>;

  WxWindowAdapter(wxWindow* target, ControlHandler* handler);
  ~WxWindowAdapter() override;
  WxWindowAdapter(const WxWindowAdapter&) = delete;
  WxWindowAdapter& operator=(const WxWindowAdapter&) = delete;

  void SetHandler(ControlHandler* handler) {
    m_handler = handler;
    m_contentDirty = true;
  }
  ControlHandler* Handler() const { return m_handler; }
  wxWindow* Target() const { return m_target; }
  void SetOwnerHook(OwnerHook hook) { m_ownerHook = std::move(hook); }
  // The image of the last paint, caret included (for tests): made on
  // demand from the content and the caret as that paint drew it.
  wxBitmap LastFrame() const;
  // Whether the caret's block is drawn right now (shown, focused, blink on).
  bool CaretDrawn() const;
  Rect CaretRect() const { return {m_caret.x, m_caret.y, m_caret.x + m_caret.w, m_caret.y + m_caret.h}; }
  static constexpr int kCaretBlinkMs = 530;

  // Window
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
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;

  // Event entry points (public so tests can feed synthesised events).
  void HandlePaint(wxPaintEvent& e);
  void HandleKeyDown(wxKeyEvent& e);
  void HandleChar(wxKeyEvent& e);
  void HandleMouse(wxMouseEvent& e);
  void HandleScroll(wxScrollWinEvent& e);
  // Paints the handler into the off-screen image and takes the caret as it
  // is now for the frame.
  void PaintFrame();
  // The last content with the caret as it is now, for the frame.
  void ComposeFrame();

 private:
  class HandlerTimer;
  struct CaretState {
    bool exists = false;
    int w = 0, h = 0, x = 0, y = 0;
    int hideLevel = 0;
    bool blinkOn = true;
  };
  struct BarState {
    ScrollInfo info;
    bool enabled = true;
    bool set = false;
  };

  void HandleSize(wxSizeEvent& e);
  void HandleEraseBackground(wxEraseEvent& e) {}
  void HandleSetFocus(wxFocusEvent& e);
  void HandleKillFocus(wxFocusEvent& e);
  void HandleWheel(wxMouseEvent& e);
  void HandleContextMenu(wxContextMenuEvent& e);
  void HandleCaptureLost(wxMouseCaptureLostEvent& e);
  void HandleSetCursor(wxSetCursorEvent& e);
  void HandleDestroy(wxWindowDestroyEvent& e);
  void HandleBlink(wxTimerEvent& e);

  // The frame: the content, and over it the caret ComposeFrame took.
  void DrawFrame(wxDC& dc) const;
  void InvertCaret(wxDC& dc, const Rect& caret) const;
  void RefreshCaret();
  void UpdateBlink();
  void ApplyScroll(ScrollBar bar, bool redraw);
  static int Orient(ScrollBar bar);
  // The window's device pixels per logical unit.
  DeviceScale Device() const;

  wxWindow* m_target;
  ControlHandler* m_handler;
  OwnerHook m_ownerHook;
  // The handler's last paint, without the caret. A frame is this with the
  // caret inverted over it straight onto the window (no second image of
  // the window's size is kept for it).
  wxBitmap m_content;
  Rect m_frameCaret;  // the caret's block in the last frame; empty when not drawn
  // A caret's refresh draws over the last content; only a request of the
  // handler (or a paint the caret did not ask for) paints content anew.
  bool m_contentDirty = true;
  wxRect m_caretDamage;
  CaretState m_caret;
  wxTimer m_blink;
  bool m_focused;  // between the focus events, which come before FindFocus agrees
  BarState m_bars[2];
  std::map<unsigned, std::unique_ptr<HandlerTimer>> m_timers;
  Cursor m_cursor = Cursor::Arrow;
  bool m_cursorSet = false;
  const wxKeyboardState* m_eventKeys = nullptr;  // modifiers of the event being handled
};

}  // namespace tavro::platform::wx
