// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wx/WxWindowAdapter.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/rawbmp.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "platform/CharInput.h"
#include "platform/Keys.h"
#include "platform/wx/WxDrawContext.h"
#include "platform/wx/WxMessageBox.h"
#include "platform/wx/WxProgressControl.h"
#include "platform/wx/WxText.h"

namespace tavro::platform::wx {

// Ties one wxWindow to a ControlHandler. Toolkit events come in through the Handle methods, are
// turned into the program's key codes, button flags and logical units, and go on to the handler,
// which calls back to move the caret, set scroll bars or invalidate. Painting goes through a
// cached bitmap, m_content, which never holds the caret; the caret is inverted on top while the
// bitmap is drawn, so a blink needs no paint from the handler. m_target turns null when the window
// is destroyed, so the adapter may outlive it.
class WxWindowAdapter::HandlerTimer : public wxTimer {
 public:
  HandlerTimer(WxWindowAdapter* owner, unsigned id) : m_owner(owner), m_id(id) {}
  // Overriding Notify keeps these timers from sending wxEVT_TIMER, so their ticks never reach
  // HandleBlink.
  void Notify() override {
    if (m_owner->m_handler && m_owner->m_target) m_owner->m_handler->OnTimer(m_id);
  }

 private:
  // Not owned; the adapter holds these timers in m_timers and clears them in its destructor, so
  // the pointer stays valid.
  WxWindowAdapter* m_owner;
  unsigned m_id;
};

// Returns 0 for a key with no counterpart here, and HandleKeyDown then leaves the event to the
// toolkit.
int ToVirtualKey(int k) {
  if (k >= 'A' && k <= 'Z') return k;
  // Both cases give the capital's code: 'q' is 113 - 97 + 65 = 81, which is 'Q'.
  if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
  if (k >= '0' && k <= '9') return k;
  if (k >= WXK_F1 && k <= WXK_F24) return key::F1 + (k - WXK_F1);
  // The number pad digits are contiguous in both sets: WXK_NUMPAD7 gives 0x67.
  if (k >= WXK_NUMPAD0 && k <= WXK_NUMPAD9) return 0x60 + (k - WXK_NUMPAD0);
  switch (k) {
    case WXK_BACK: return key::Backspace;
    // From here on the number pad variant of a key folds into the main one, so the handler cannot
    // tell them apart.
    case WXK_TAB: case WXK_NUMPAD_TAB: return key::Tab;
    case WXK_RETURN: case WXK_NUMPAD_ENTER: return key::Enter;
    case WXK_ESCAPE: return key::Escape;
    case WXK_SPACE: case WXK_NUMPAD_SPACE: return key::Space;
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: return key::PageUp;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: return key::PageDown;
    case WXK_END: case WXK_NUMPAD_END: return key::End;
    case WXK_HOME: case WXK_NUMPAD_HOME: return key::Home;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: return key::Left;
    case WXK_UP: case WXK_NUMPAD_UP: return key::Up;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: return key::Right;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: return key::Down;
    case WXK_INSERT: case WXK_NUMPAD_INSERT: return key::Insert;
    case WXK_DELETE: case WXK_NUMPAD_DELETE: return key::Delete;
    case WXK_SHIFT: return key::Shift;
    case WXK_CONTROL: return key::Control;
    case WXK_ALT: return key::Alt;
    default: return 0;
  }
}

// Gives the character a key event types, or -1 when it types none and HandleChar should pass the
// event on.
long ToCharCode(const wxKeyEvent& e) {
  long code = e.GetUnicodeKey();
  // Without a Unicode character the plain key code serves, as long as it lies below the range of
  // wx's special keys.
  if (code == WXK_NONE) {
    code = e.GetKeyCode();
    if (code >= WXK_START) return -1;  // a key without a character
  }
  // Delete has a code in the ASCII range (127) and would otherwise pass for a typed character.
  if (code == WXK_DELETE) return -1;
  if (e.AltDown() && !e.ControlDown()) return -1;  // a menu mnemonic, not typing
  // Ctrl with a letter becomes its control code: Ctrl+C gives 99 - 97 + 1 = 3. Ctrl and Alt
  // together are left alone, because that is how AltGr characters can arrive.
  if (e.ControlDown() && !e.AltDown()) {
    if (code >= 'a' && code <= 'z') return code - 'a' + 1;
    if (code >= 'A' && code <= 'Z') return code - 'A' + 1;
  }
  return code;
}

// Tells the state as the toolkit reports it; HandleMouse corrects the bit of the button that is
// just changing.
unsigned MouseKeyFlags(const wxMouseState& s) {
  unsigned f = 0;
  if (s.LeftIsDown()) f |= mouse::LeftButton;
  if (s.RightIsDown()) f |= mouse::RightButton;
  if (s.MiddleIsDown()) f |= mouse::MiddleButton;
  if (s.ShiftDown()) f |= mouse::ShiftDown;
  if (s.ControlDown()) f |= mouse::ControlDown;
  return f;
}

// The target must exist already, as it is asked for its focus here: a window that has the focus
// before the binding sends no further focus event. The handler may be null, and the events test
// for that.
WxWindowAdapter::WxWindowAdapter(wxWindow* target, ControlHandler* handler)
    : m_target(target), m_handler(handler), m_blink(this), m_focused(target->HasFocus()) {
  // The toolkit then does not clear the window before a paint. HandlePaint covers the whole client
  // area from the bitmap, so nothing flickers in between.
  m_target->SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_target->Bind(wxEVT_PAINT, &WxWindowAdapter::HandlePaint, this);
  m_target->Bind(wxEVT_ERASE_BACKGROUND, &WxWindowAdapter::HandleEraseBackground, this);
  m_target->Bind(wxEVT_SIZE, &WxWindowAdapter::HandleSize, this);
  m_target->Bind(wxEVT_SET_FOCUS, &WxWindowAdapter::HandleSetFocus, this);
  m_target->Bind(wxEVT_KILL_FOCUS, &WxWindowAdapter::HandleKillFocus, this);
  m_target->Bind(wxEVT_KEY_DOWN, &WxWindowAdapter::HandleKeyDown, this);
  m_target->Bind(wxEVT_CHAR, &WxWindowAdapter::HandleChar, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                    wxEVT_RIGHT_UP, wxEVT_MOTION}) {
    m_target->Bind(type, &WxWindowAdapter::HandleMouse, this);
  }
  m_target->Bind(wxEVT_MOUSEWHEEL, &WxWindowAdapter::HandleWheel, this);
  for (auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                    wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                    wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE}) {
    m_target->Bind(type, &WxWindowAdapter::HandleScroll, this);
  }
  m_target->Bind(wxEVT_CONTEXT_MENU, &WxWindowAdapter::HandleContextMenu, this);
  m_target->Bind(wxEVT_MOUSE_CAPTURE_LOST, &WxWindowAdapter::HandleCaptureLost, this);
  m_target->Bind(wxEVT_SET_CURSOR, &WxWindowAdapter::HandleSetCursor, this);
  m_target->Bind(wxEVT_DESTROY, &WxWindowAdapter::HandleDestroy, this);
  // The blink timer is owned by the adapter and not by the window, so its event is bound on the
  // adapter itself.
  Bind(wxEVT_TIMER, &WxWindowAdapter::HandleBlink, this, m_blink.GetId());
}

// The timers go first, as their callbacks use this object. Every Bind on the target in the
// constructor needs its twin here, with the same event, method and object, or a window that lives
// on would call into a destroyed adapter. After HandleDestroy the target is null and there is
// nothing to unbind.
WxWindowAdapter::~WxWindowAdapter() {
  m_blink.Stop();
  m_timers.clear();
  if (m_target) {
    // Unbinding what we bound keeps a window that outlives us working.
    m_target->Unbind(wxEVT_PAINT, &WxWindowAdapter::HandlePaint, this);
    m_target->Unbind(wxEVT_ERASE_BACKGROUND, &WxWindowAdapter::HandleEraseBackground, this);
    m_target->Unbind(wxEVT_SIZE, &WxWindowAdapter::HandleSize, this);
    m_target->Unbind(wxEVT_SET_FOCUS, &WxWindowAdapter::HandleSetFocus, this);
    m_target->Unbind(wxEVT_KILL_FOCUS, &WxWindowAdapter::HandleKillFocus, this);
    m_target->Unbind(wxEVT_KEY_DOWN, &WxWindowAdapter::HandleKeyDown, this);
    m_target->Unbind(wxEVT_CHAR, &WxWindowAdapter::HandleChar, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                      wxEVT_RIGHT_UP, wxEVT_MOTION}) {
      m_target->Unbind(type, &WxWindowAdapter::HandleMouse, this);
    }
    m_target->Unbind(wxEVT_MOUSEWHEEL, &WxWindowAdapter::HandleWheel, this);
    for (auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                      wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                      wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE}) {
      m_target->Unbind(type, &WxWindowAdapter::HandleScroll, this);
    }
    m_target->Unbind(wxEVT_CONTEXT_MENU, &WxWindowAdapter::HandleContextMenu, this);
    m_target->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &WxWindowAdapter::HandleCaptureLost, this);
    m_target->Unbind(wxEVT_SET_CURSOR, &WxWindowAdapter::HandleSetCursor, this);
    m_target->Unbind(wxEVT_DESTROY, &WxWindowAdapter::HandleDestroy, this);
    // A capture left behind would keep the mouse tied to a window whose handler no longer hears of
    // it.
    if (m_target->HasCapture()) m_target->ReleaseMouse();
  }
}

// ---- events -------------------------------------------------------------------

namespace {
// A buffer in the window's own (logical) units at the window's scale factor
// (2 under GDK_SCALE=2): the handler draws in the units the mouse reports,
// and the toolkit renders text and lines at the full resolution.
bool Fits(const wxBitmap& b, int w, int h, double scale) {
  // Sizes are compared in scaled units: a 300 x 200 window at scale 2 has a bitmap of 600 x 400
  // pixels that still fits. A change of scale alone also asks for a new bitmap.
  return b.IsOk() && b.GetScaleFactor() == scale && b.GetScaledWidth() == w && b.GetScaledHeight() == h;
}
// Lets go of the old pixels before the new ones are allocated. The new contents are undefined, so
// the caller has to fill the whole bitmap.
void MakeScaled(wxBitmap& b, int w, int h, double scale) {
  b = wxBitmap();
  b.CreateScaled(w, h, 24, scale);
}
}  // namespace

// Draws the content anew through the handler and then settles the caret. The bitmap is kept from
// paint to paint while size and scale stay the same.
void WxWindowAdapter::PaintFrame() {
  if (!m_target) return;
  const wxSize size = m_target->GetClientSize();
  // A window of no size still gets a 1 x 1 bitmap, since a memory DC cannot draw on an invalid
  // one.
  const int w = std::max(size.x, 1), h = std::max(size.y, 1);
  const double scale = m_target->GetContentScaleFactor();
  if (!Fits(m_content, w, h, scale)) MakeScaled(m_content, w, h, scale);
  {
    // The block ends this DC before the bitmap is used elsewhere: a bitmap should not be selected
    // into one DC while another draws it.
    wxMemoryDC cdc(m_content);
    cdc.SetBackground(wxBrush(m_target->GetBackgroundColour()));
    cdc.Clear();
    if (m_handler) {
      // The handler draws in logical units, the context on the device's.
      WxDrawContext ctx(cdc, Device().factor);
      m_handler->OnPaint(ctx);
    }
  }
  m_contentDirty = false;
  ComposeFrame();
}

// Only notes where the caret belongs, an empty rect meaning none. Both DrawFrame and LastFrame
// read that note, so a captured frame shows the same caret as the window.
void WxWindowAdapter::ComposeFrame() {
  m_frameCaret = m_content.IsOk() && CaretDrawn() ? CaretRect() : Rect{};
}

void WxWindowAdapter::HandlePaint(wxPaintEvent& e) {
  if (!m_target) {
    e.Skip();
    return;
  }
  // A paint event needs its wxPaintDC, which also limits the drawing to the damaged region.
  wxPaintDC dc(m_target);
  const wxSize size = m_target->GetClientSize();
  const wxRect damaged = m_target->GetUpdateRegion().GetBox();
  // The cached content is reused only when it is up to date, still fits, and all the damage lies
  // inside what RefreshCaret asked for. With caret damage of (10, 20, 2, 16) a damaged box of the
  // same size passes, while an uncovered window corner widens the box and brings a full paint.
  const bool caretOnly = !m_contentDirty &&
                         Fits(m_content, std::max(size.x, 1), std::max(size.y, 1), m_target->GetContentScaleFactor()) &&
                         !m_caretDamage.IsEmpty() && m_caretDamage.Contains(damaged);
  if (caretOnly) {
    ComposeFrame();
  } else {
    PaintFrame();
  }
  // Cleared after the decision above, so that the next paint counts only caret damage requested
  // from now on.
  m_caretDamage = wxRect();
  DrawFrame(dc);
}

// The caret goes onto the given DC and never into m_content, so drawing the content again is
// enough to take it away.
void WxWindowAdapter::DrawFrame(wxDC& dc) const {
  if (!m_content.IsOk()) return;
  dc.DrawBitmap(m_content, 0, 0, false);
  if (!m_frameCaret.IsEmpty()) InvertCaret(dc, Device().ToDevice(m_frameCaret));
}

// A separate copy of the frame with its caret, at the content's own scale; an invalid bitmap
// before the first paint.
wxBitmap WxWindowAdapter::LastFrame() const {
  wxBitmap frame;
  if (!m_content.IsOk()) return frame;
  MakeScaled(frame, static_cast<int>(m_content.GetScaledWidth()), static_cast<int>(m_content.GetScaledHeight()),
             m_content.GetScaleFactor());
  {
    wxMemoryDC mdc(frame);
    DrawFrame(mdc);
  }
  return frame;
}

void WxWindowAdapter::InvertCaret(wxDC& dc, const Rect& r) const {
  // Inverted through a bitmap of the caret's size, taken from the content:
  // raw access to the whole content would convert all of it.
  const int x0 = std::max(r.left, 0), y0 = std::max(r.top, 0);
  // The caret is clipped to the content: at x 298 with a width of 4 in a content 300 wide, x runs
  // from 298 to 300 and two columns are left. A caret wholly outside ends here, before a bitmap of
  // no size is made.
  const int x1 = std::min<int>(r.right, static_cast<int>(m_content.GetScaledWidth()));
  const int y1 = std::min<int>(r.bottom, static_cast<int>(m_content.GetScaledHeight()));
  if (x0 >= x1 || y0 >= y1) return;
  // Logical units as the content; its pixels are the content's (scaled) ones.
  wxBitmap cell;
  MakeScaled(cell, x1 - x0, y1 - y0, m_content.GetScaleFactor());
  {
    wxMemoryDC src;
    // Selected for reading only: this method is const, and plain SelectObject wants a bitmap it
    // may change.
    src.SelectObjectAsSource(m_content);
    wxMemoryDC cdc(cell);
    cdc.Blit(0, 0, x1 - x0, y1 - y0, &src, x0, y0);
  }
  {
    // Raw access needs a bitmap that is in no DC, hence the closed block above. This block must
    // close too before the cell is drawn, as the changed pixels may be written back only when the
    // data object goes.
    wxNativePixelData data(cell);
    if (!data) return;
    wxNativePixelData::Iterator row(data);
    // Counts real pixels, not logical units: a cell of 1 x 16 at scale 2 has 2 x 32 of them.
    for (int y = 0; y < data.GetHeight(); ++y) {
      wxNativePixelData::Iterator p = row;
      for (int x = 0; x < data.GetWidth(); ++x, ++p) {
        p.Red() = 255 - p.Red();
        p.Green() = 255 - p.Green();
        p.Blue() = 255 - p.Blue();
      }
      row.OffsetY(data, 1);
    }
  }
  dc.DrawBitmap(cell, x0, y0, false);
}

// The content is marked stale even without a handler. The client rect starts at 0, 0, so its right
// and bottom are the width and height.
void WxWindowAdapter::HandleSize(wxSizeEvent& e) {
  e.Skip();
  m_contentDirty = true;
  if (!m_handler || !m_target) return;
  const Rect client = GetClientRect();
  m_handler->OnSize(client.right, client.bottom);
}

void WxWindowAdapter::HandleSetFocus(wxFocusEvent& e) {
  e.Skip();
  // Set before the handler is told, because it may create or show its caret in OnSetFocus and
  // UpdateBlink reads this flag.
  m_focused = true;
  if (m_handler) m_handler->OnSetFocus();
  m_caret.blinkOn = true;
  UpdateBlink();
  RefreshCaret();
}

void WxWindowAdapter::HandleKillFocus(wxFocusEvent& e) {
  e.Skip();
  // Cleared first, so that caret calls made from OnKillFocus cannot start the blinking again. The
  // refresh below then takes a visible caret off the window.
  m_focused = false;
  if (m_handler) m_handler->OnKillFocus();
  UpdateBlink();
  RefreshCaret();
}

void WxWindowAdapter::HandleKeyDown(wxKeyEvent& e) {
  const int vk = ToVirtualKey(e.GetKeyCode());
  bool handled = false;
  if (vk != 0 && m_handler) {
    // While the handler runs, IsKeyDown answers from this event. The former pointer is put back
    // rather than cleared, since a handler can open a message box or menu whose own events nest
    // inside this one.
    const wxKeyboardState* saved = m_eventKeys;
    m_eventKeys = &e;
    handled = m_handler->OnKeyDown(vk, 1, 0u);
    m_eventKeys = saved;
  }
  // Not ours: let the toolkit make the character event for OnChar.
  if (!handled) e.Skip();
}

void WxWindowAdapter::HandleChar(wxKeyEvent& e) {
  const long code = ToCharCode(e);
  if (code < 0 || !m_handler) {
    // An Alt mnemonic must travel on, or the menus would not see it.
    e.Skip();
    return;
  }
  // Beyond ASCII: the character's GBK bytes, one message each.
  const std::vector<unsigned> messages =
      CharMessages(static_cast<char32_t>(code), e.ControlDown(), e.AltDown());
  const wxKeyboardState* saved = m_eventKeys;
  m_eventKeys = &e;
  for (unsigned m : messages) {
    // Tested for each message, as the handler may be detached while it deals with the one before.
    if (!m_handler) break;
    m_handler->OnChar(m, 1, 0u);
  }
  m_eventKeys = saved;
}

void WxWindowAdapter::HandleMouse(wxMouseEvent& e) {
  // Skipped up front, so the toolkit's own work on a click, such as giving the focus, still
  // happens.
  e.Skip();
  if (!m_handler || !m_target) return;
  unsigned flags = MouseKeyFlags(e);
  const wxEventType t = e.GetEventType();
  // The button an event is about is set or cleared by hand, so the flags do not hang on whether
  // the reported state already includes the change. Releasing the left button with the right one
  // held leaves only RightButton.
  if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK) flags |= mouse::LeftButton;
  if (t == wxEVT_LEFT_UP) flags &= ~mouse::LeftButton;
  if (t == wxEVT_RIGHT_DOWN) flags |= mouse::RightButton;
  if (t == wxEVT_RIGHT_UP) flags &= ~mouse::RightButton;
  const Point p = Device().ToLogical(Point{e.GetX(), e.GetY()});
  const wxKeyboardState* saved = m_eventKeys;
  m_eventKeys = &e;
  if (t == wxEVT_LEFT_DOWN) {
    m_handler->OnLButtonDown(flags, p);
  } else if (t == wxEVT_LEFT_UP) {
    m_handler->OnLButtonUp(flags, p);
  } else if (t == wxEVT_LEFT_DCLICK) {
    m_handler->OnLButtonDblClk(flags, p);
  } else if (t == wxEVT_RIGHT_DOWN) {
    m_handler->OnRButtonDown(flags, p);
  } else if (t == wxEVT_RIGHT_UP) {
    m_handler->OnRButtonUp(flags, p);
  } else if (t == wxEVT_MOTION) {
    m_handler->OnMouseMove(flags, p);
  }
  m_eventKeys = saved;
}

void WxWindowAdapter::HandleWheel(wxMouseEvent& e) {
  if (!m_handler || e.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || e.GetWheelRotation() == 0) {
    e.Skip();
    return;
  }
  // The fallback also guards the division below against a delta of zero.
  const int per = e.GetWheelDelta() > 0 ? e.GetWheelDelta() : 120;
  // Rescaled to 120 units for one notch: a rotation of -15 with a delta of 30 becomes -60. The
  // product is formed in long long so that it cannot overflow.
  const int delta = static_cast<int>(static_cast<long long>(e.GetWheelRotation()) * 120 / per);
  const wxKeyboardState* saved = m_eventKeys;
  m_eventKeys = &e;
  const bool handled = m_handler->OnMouseWheel(MouseKeyFlags(e), static_cast<short>(delta),
                                               Device().ToLogical(Point{e.GetX(), e.GetY()}));
  m_eventKeys = saved;
  if (!handled) e.Skip();
}

void WxWindowAdapter::HandleScroll(wxScrollWinEvent& e) {
  if (!m_handler) return;
  const bool vertical = e.GetOrientation() == wxVERTICAL;
  const BarState& bar = m_bars[vertical ? 1 : 0];
  // The toolkit's bar starts at 0, so ApplyScroll takes the minimum off and this puts it back:
  // position 5 on a bar with minimum 10 is 15.
  const int pos = e.GetPosition() + bar.info.min;
  const wxEventType t = e.GetEventType();
  auto send = [&](int code, int thumb) {
    if (vertical) {
      m_handler->OnVScroll(code, thumb);
    } else {
      m_handler->OnHScroll(code, thumb);
    }
  };
  // Only the two thumb codes carry a position; the others send 0 and leave the handler to work out
  // the new place.
  if (t == wxEVT_SCROLLWIN_TOP) send(scroll::Top, 0);
  else if (t == wxEVT_SCROLLWIN_BOTTOM) send(scroll::Bottom, 0);
  else if (t == wxEVT_SCROLLWIN_LINEUP) send(scroll::LineUp, 0);
  else if (t == wxEVT_SCROLLWIN_LINEDOWN) send(scroll::LineDown, 0);
  else if (t == wxEVT_SCROLLWIN_PAGEUP) send(scroll::PageUp, 0);
  else if (t == wxEVT_SCROLLWIN_PAGEDOWN) send(scroll::PageDown, 0);
  else if (t == wxEVT_SCROLLWIN_THUMBTRACK) send(scroll::ThumbTrack, pos);
  else if (t == wxEVT_SCROLLWIN_THUMBRELEASE) {
    // The final position has to come before EndScroll, which tells the handler that the drag is
    // over.
    send(scroll::ThumbPosition, pos);
    send(scroll::EndScroll, 0);
  }
}

void WxWindowAdapter::HandleContextMenu(wxContextMenuEvent& e) {
  if (!m_handler) {
    e.Skip();
    return;
  }
  const wxPoint p = e.GetPosition();
  // wx gives the default position when the menu was asked for from the keyboard. The handler gets
  // -1, -1, the pair that ShowPopupMenu takes as no position.
  if (p == wxDefaultPosition) {
    m_handler->OnContextMenu({-1, -1});
  } else {
    m_handler->OnContextMenu({p.x, p.y});
  }
}

void WxWindowAdapter::HandleCaptureLost(wxMouseCaptureLostEvent&) {
  // The capture is already gone at this point, so nothing is released. wx expects a window that
  // captures the mouse to handle this event.
  if (m_handler) m_handler->OnCaptureLost();
}

void WxWindowAdapter::HandleSetCursor(wxSetCursorEvent& e) {
  // The order matters: OnSetCursor may itself call SetCursor, and m_cursorSet is read only
  // afterwards.
  if (m_target && m_handler && m_handler->OnSetCursor() && m_cursorSet) {
    e.SetCursor(m_target->GetCursor());
    return;
  }
  e.Skip();
}

void WxWindowAdapter::HandleDestroy(wxWindowDestroyEvent& e) {
  e.Skip();
  // Destroy events also travel up from child windows, such as a progress bar, and those must not
  // detach the adapter.
  if (e.GetEventObject() != m_target) return;
  m_blink.Stop();
  m_timers.clear();
  // From here on the destructor unbinds nothing, as the window is on its way out.
  m_target = nullptr;
}

void WxWindowAdapter::HandleBlink(wxTimerEvent&) {
  m_caret.blinkOn = !m_caret.blinkOn;
  // Only the caret's area is refreshed, which lets HandlePaint reuse the content.
  RefreshCaret();
}

// ---- caret --------------------------------------------------------------------

bool WxWindowAdapter::CaretDrawn() const {
  // Same conditions as in UpdateBlink, plus the blink phase; a change to one belongs in the other.
  return m_target && m_caret.exists && m_caret.hideLevel == 0 && m_caret.blinkOn && m_focused;
}

void WxWindowAdapter::RefreshCaret() {
  if (!m_target || !m_caret.exists) return;
  const Rect r = Device().Covering(CaretRect());
  wxRect area(r.left, r.top, std::max(r.Width(), 1), std::max(r.Height(), 1));
  // Damage adds up until the next paint. A 2 x 16 caret moved from (10, 20) to (50, 20) at factor
  // 1 leaves (10, 20, 42, 16), which holds the old and the new place.
  m_caretDamage = m_caretDamage.IsEmpty() ? area : m_caretDamage.Union(area);
  m_target->RefreshRect(area, false);
}

// Called after every change to the caret's existence, hide level or focus. It acts only when the
// wanted state differs, so repeated calls do not disturb the rhythm.
void WxWindowAdapter::UpdateBlink() {
  const bool want = m_target && m_caret.exists && m_caret.hideLevel == 0 && m_focused;
  if (want && !m_blink.IsRunning()) {
    m_blink.Start(kCaretBlinkMs);
  } else if (!want && m_blink.IsRunning()) {
    m_blink.Stop();
  }
}

// Replaces a caret that exists. A size below 1 is raised to 1, since an empty rect would mean no
// caret, and one ShowCaret is needed before it is seen.
void WxWindowAdapter::CreateCaret(int width, int height) {
  DestroyCaret();
  m_caret.exists = true;
  m_caret.w = std::max(width, 1);
  m_caret.h = std::max(height, 1);
  m_caret.x = m_caret.y = 0;
  m_caret.hideLevel = 1;  // created hidden
  m_caret.blinkOn = true;
}

void WxWindowAdapter::DestroyCaret() {
  if (!m_caret.exists) return;
  // Must come before the state is reset: it needs the old rect, and it does nothing once the caret
  // no longer exists.
  RefreshCaret();
  m_caret = CaretState{};
  UpdateBlink();
}

void WxWindowAdapter::SetCaretPos(int x, int y) {
  if (!m_caret.exists) return;
  if (m_caret.x == x && m_caret.y == y) return;
  // Refreshed before and after the move, once to wipe the old place and once to draw the new one.
  RefreshCaret();
  m_caret.x = x;
  m_caret.y = y;
  m_caret.blinkOn = true;  // a moved caret shows at once
  // Starting the timer again gives the moved caret a full interval before it blinks off.
  if (m_blink.IsRunning()) m_blink.Start(kCaretBlinkMs);
  RefreshCaret();
}

// Hiding is counted: two HideCaret calls need two ShowCaret calls, and a surplus ShowCaret is
// ignored instead of being saved up.
void WxWindowAdapter::ShowCaret() {
  if (!m_caret.exists || m_caret.hideLevel == 0) return;
  if (--m_caret.hideLevel == 0) {
    m_caret.blinkOn = true;
    UpdateBlink();
    RefreshCaret();
  }
}

void WxWindowAdapter::HideCaret() {
  if (!m_caret.exists) return;
  // Only the step from 0 to 1 changes what is seen; deeper levels are merely counted.
  if (m_caret.hideLevel++ == 0) {
    UpdateBlink();
    RefreshCaret();
  }
}

// ---- the rest of Window -------------------------------------------------------

DeviceScale WxWindowAdapter::Device() const { return DeviceScaleOf(m_target); }

Rect WxWindowAdapter::GetClientRect() {
  if (!m_target) return {};
  const wxSize s = m_target->GetClientSize();
  const DeviceScale device = Device();
  return {0, 0, device.LogicalExtent(s.x), device.LogicalExtent(s.y)};
}

// For a child window the position is relative to its parent, and SetWindowRect takes the same
// form.
Rect WxWindowAdapter::GetWindowRect() {
  if (!m_target) return {};
  const wxRect r = m_target->GetRect();
  return Device().ToLogical(Rect{r.x, r.y, r.x + r.width, r.y + r.height});
}

void WxWindowAdapter::SetWindowRect(const Rect& logical) {
  if (!m_target) return;
  const Rect r = Device().ToDevice(logical);
  // A negative size is raised to 0, because wx reads -1 as a request for a default size.
  m_target->SetSize(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}

// Only the input is converted. The result stays in the toolkit's screen units, the ones that
// DetectDrag and ShowPopupMenu expect.
Point WxWindowAdapter::ClientToScreen(Point p) {
  if (!m_target) return p;
  const DeviceScale device = Device();
  const wxPoint s = m_target->ClientToScreen(wxPoint(device.ToDevice(p.x), device.ToDevice(p.y)));
  return {s.x, s.y};
}

void WxWindowAdapter::Invalidate(bool erase) {
  // Makes the next paint ask the handler, even if the damage happens to fall inside the caret's
  // area.
  m_contentDirty = true;
  if (m_target) m_target->Refresh(erase);
}

void WxWindowAdapter::RepaintNow() {
  if (!m_target) return;
  m_contentDirty = true;
  m_target->Refresh(false);
  // Has the pending paint done now instead of when the event loop gets to it.
  m_target->Update();
}

std::unique_ptr<DrawContext> WxWindowAdapter::MeasuringContext() {
  auto dc = std::make_unique<wxMemoryDC>();
  // A memory DC is not usable without a bitmap; one pixel is enough, as nothing is drawn. The
  // context takes the DC over and keeps it alive.
  wxBitmap bmp(1, 1);
  dc->SelectObject(bmp);  // the DC keeps its own reference
  // Measured as painted: in logical units at the same scale.
  return std::make_unique<WxDrawContext>(std::move(dc), Device().factor);
}

int WxWindowAdapter::Orient(ScrollBar bar) {
  return bar == ScrollBar::Vertical ? wxVERTICAL : wxHORIZONTAL;
}

void WxWindowAdapter::ApplyScroll(ScrollBar bar, bool redraw) {
  BarState& b = m_bars[bar == ScrollBar::Vertical ? 1 : 0];
  // A window made without this scroll bar style has no bar to set, but m_bars still keeps the
  // values.
  if (!m_target || !m_target->HasFlag(bar == ScrollBar::Vertical ? wxVSCROLL : wxHSCROLL)) return;
  const ScrollInfo& i = b.info;
  // The toolkit's range starts at 0: minimum 10, maximum 109, page 20 and position 30 become
  // position 20, page 20 and range 100. A disabled bar is given an empty range while b.info keeps
  // its values for enabling it again.
  const int pos = b.enabled ? i.pos - i.min : 0, page = b.enabled ? i.page : 0,
            range = b.enabled ? i.max - i.min + 1 : 0;
  // What the bar shows already is not set again: setting it stops the
  // toolkit's animated slide (a trough click), which reports every step of
  // its way and expects the position it reported to stand.
  const int orient = Orient(bar);
  if (m_target->GetScrollPos(orient) == pos && m_target->GetScrollThumb(orient) == page &&
      m_target->GetScrollRange(orient) == range)
    return;
  m_target->SetScrollbar(orient, pos, page, range, redraw);
}

void WxWindowAdapter::SetScrollInfo(ScrollBar bar, const ScrollInfo& info, bool redraw) {
  BarState& b = m_bars[bar == ScrollBar::Vertical ? 1 : 0];
  b.info = info;
  // The platform's rules: the page fits the range, the position the range
  // less the page.
  if (b.info.max < b.info.min) b.info.max = b.info.min;
  const int span = b.info.max - b.info.min + 1;
  b.info.page = std::clamp(b.info.page, 0, span);
  // The last position still shows a full page: with 0 to 99 and a page of 20, a position of 95
  // becomes 99 - 19 = 80. A page of 0 allows every position up to the maximum.
  b.info.pos = std::clamp(b.info.pos, b.info.min,
                          std::max(b.info.min, b.info.max - std::max(b.info.page - 1, 0)));
  b.set = true;
  ApplyScroll(bar, redraw);
}

void WxWindowAdapter::SetScrollPos(ScrollBar bar, int pos, bool redraw) {
  // Works on a copy and goes through SetScrollInfo, so the new position is clamped in the same
  // way.
  ScrollInfo i = m_bars[bar == ScrollBar::Vertical ? 1 : 0].info;
  i.pos = pos;
  SetScrollInfo(bar, i, redraw);
}

void WxWindowAdapter::EnableScrollBar(ScrollBar bar, bool enable) {
  BarState& b = m_bars[bar == ScrollBar::Vertical ? 1 : 0];
  if (b.enabled == enable) return;
  b.enabled = enable;
  ApplyScroll(bar, true);
}

void WxWindowAdapter::SetCapture() {
  // GTK cannot grab for a window that is not on screen (and wx then keeps
  // a broken capture stack), so such a request is dropped.
  if (m_target && m_target->IsShownOnScreen() && !m_target->HasCapture()) m_target->CaptureMouse();
}

void WxWindowAdapter::ReleaseCapture() {
  // wx does not allow releasing a capture the window does not hold, hence the test.
  if (m_target && m_target->HasCapture()) m_target->ReleaseMouse();
}

bool WxWindowAdapter::HasCapture() { return m_target && m_target->HasCapture(); }

void WxWindowAdapter::SetFocus() {
  if (m_target) m_target->SetFocus();
}

bool WxWindowAdapter::HasFocus() { return m_target && m_target->HasFocus(); }

bool WxWindowAdapter::DetectDrag(Point screenPoint) {
  // Follows the pointer until the button goes up (a click) or the pointer
  // leaves the drag rectangle (a drag). Bounded, so a lost release cannot
  // hang the program.
  int dx = wxSystemSettings::GetMetric(wxSYS_DRAG_X, m_target);
  int dy = wxSystemSettings::GetMetric(wxSYS_DRAG_Y, m_target);
  // The metric can be missing on a platform, which then reports a negative value.
  if (dx <= 0) dx = 4;
  if (dy <= 0) dy = 4;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const wxMouseState s = wxGetMouseState();
    if (!s.LeftIsDown()) return false;
    const wxPoint p = s.GetPosition();
    // The limit itself still counts as a click: with dx of 4 and a start at x 100, 104 does not
    // drag and 105 does.
    if (std::abs(p.x - screenPoint.x) > dx || std::abs(p.y - screenPoint.y) > dy) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Running out of time counts as a click.
  return false;
}

bool WxWindowAdapter::IsKeyDown(int vk) {
  // Inside an event the modifiers are those that held when it was made; by now the real keys may
  // have changed. Other keys are asked from the toolkit below.
  if (m_eventKeys) {
    switch (vk) {
      case key::Shift: return m_eventKeys->ShiftDown();
      case key::Control: return m_eventKeys->ControlDown();
      case key::Alt: return m_eventKeys->AltDown();
      default: break;
    }
  }
  switch (vk) {
    case key::Shift: return wxGetKeyState(WXK_SHIFT);
    case key::Control: return wxGetKeyState(WXK_CONTROL);
    case key::Alt: return wxGetKeyState(WXK_ALT);
    default: break;
  }
  // Letters and digits have the same codes on both sides and need no mapping. Any other key counts
  // as up.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
    return wxGetKeyState(static_cast<wxKeyCode>(vk));
  }
  return false;
}

int WxWindowAdapter::ShowPopupMenu(const std::vector<MenuItem>& items, Point screenPoint) {
  if (!m_target || items.empty() || !m_target->IsShownOnScreen()) return 0;
  // wx ids must fit 16 bits, the program's ids need not: number the items.
  wxMenu menu;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& it = items[i];
    if (it.separator) {
      menu.AppendSeparator();
      continue;
    }
    // Separators use up a number too, so the index leads straight back: Cut, a separator and Paste
    // get 1, nothing and 3.
    const int id = static_cast<int>(i) + 1;
    menu.Append(id, ToWx(it.text));
    menu.Enable(id, it.enabled);
  }
  wxPoint at = wxDefaultPosition;
  if (screenPoint.x != -1 || screenPoint.y != -1) {
    at = m_target->ScreenToClient(wxPoint(screenPoint.x, screenPoint.y));
  }
  // Blocks until the menu closes. A menu closed without a choice gives a negative id, which the
  // range test turns into 0.
  const int chosen = m_target->GetPopupMenuSelectionFromUser(menu, at);
  if (chosen < 1 || chosen > static_cast<int>(items.size())) return 0;
  const MenuItem& it = items[chosen - 1];
  return it.enabled && !it.separator ? it.id : 0;
}

bool WxWindowAdapter::StartTimer(unsigned id, unsigned periodMs) {
  if (!m_target) return false;
  // A timer already running under this id is reused and starts over with the new period; a period
  // of 0 is raised to 1 ms.
  auto& t = m_timers[id];
  if (!t) t = std::make_unique<HandlerTimer>(this, id);
  return t->Start(static_cast<int>(std::max(periodMs, 1u)));
}

// Destroying the timer also stops it; an unknown id does nothing.
void WxWindowAdapter::StopTimer(unsigned id) { m_timers.erase(id); }

void WxWindowAdapter::SetCursor(Cursor c) {
  if (!m_target) return;
  // The flag lets the first call reach the window even if the cursor equals the initial value of
  // m_cursor.
  if (m_cursorSet && c == m_cursor) return;
  m_cursor = c;
  m_cursorSet = true;
  wxStockCursor stock = wxCURSOR_ARROW;
  if (c == Cursor::Hand) stock = wxCURSOR_HAND;
  if (c == Cursor::IBeam) stock = wxCURSOR_IBEAM;
  m_target->SetCursor(wxCursor(stock));
}

void WxWindowAdapter::SetToolTip(const std::string& text) {
  if (!m_target) return;
  if (text.empty()) {
    m_target->UnsetToolTip();
  } else {
    m_target->SetToolTip(ToWx(text));
  }
}

std::unique_ptr<ProgressControl> WxWindowAdapter::CreateProgressControl(bool smooth) {
  return m_target ? CreateWxProgressControl(m_target, smooth) : nullptr;
}

void WxWindowAdapter::ForwardMouseToOwner(const OwnerMouseEvent& event) {
  if (m_ownerHook) m_ownerHook(event);
}

int WxWindowAdapter::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  wxWindow* owner = m_target ? wxGetTopLevelParent(m_target) : nullptr;
  // The qualified name is needed, as the bare one would find this method instead of the free
  // function.
  return platform::wx::ShowMessageBox(owner, text, caption, style);
}

}  // namespace tavro::platform::wx
