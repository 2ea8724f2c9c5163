// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/FakeWindow.h"

#include <algorithm>

namespace tavro::platform::fake {

// Simulates a window in memory, so a control can be driven and inspected without a toolkit. Calls
// from the control change plain state, counters and logs, or take the next scripted answer from a
// queue. Test-side calls such as Resize, GiveFocus and FireTimer update that state first and then
// notify the attached handler, if there is one. Painting goes through Paint, which keeps the
// latest recording. Progress controls share a registry with the window, so either side can be
// destroyed first.
FakeWindow::FakeWindow(int width, int height)
    : m_width(width),
      m_height(height),
      m_windowRect{0, 0, width, height},
      m_lastPaint(std::make_unique<RecordingDrawContext>()),
      m_children(std::make_shared<ChildRegistry>()) {}

// Surviving controls drop their registry pointer here, so their own destructors later skip the
// erase. ParentDestroyed does not touch the set, which keeps this loop valid.
FakeWindow::~FakeWindow() {
  // The platform destroys child windows with their parent.
  for (auto* p : m_children->live) p->ParentDestroyed();
  m_children->live.clear();
}

// Keeps the top left corner: with left at 10, a width of 200 puts right at 210.
void FakeWindow::SetClientSize(int width, int height) {
  m_width = width;
  m_height = height;
  m_windowRect.right = m_windowRect.left + width;
  m_windowRect.bottom = m_windowRect.top + height;
}

void FakeWindow::Resize(int width, int height) {
  SetClientSize(width, height);
  if (m_handler) m_handler->OnSize(width, height);
}

RecordingDrawContext& FakeWindow::Paint() {
  auto dc = std::make_unique<RecordingDrawContext>();
  ++m_paintCount;
  // Cleared before OnPaint, so an Invalidate made while painting still leaves a paint pending.
  m_needsPaint = false;
  if (m_handler) m_handler->OnPaint(*dc);
  // Replaces the previous recording, so references from earlier Paint or LastPaint calls end here.
  // During OnPaint, LastPaint still gives the old one.
  m_lastPaint = std::move(dc);
  return *m_lastPaint;
}

bool FakeWindow::PaintIfNeeded() {
  if (!m_needsPaint) return false;
  Paint();
  return true;
}

// Clears counts and logs only. Caret, focus, capture, scroll values, timers and queued answers
// stay, as do the progress control and message box counts.
void FakeWindow::ResetCounters() {
  m_paintCount = m_repaintCount = m_invalidateCount = 0;
  m_lastErase = false;
  m_caretCreates = 0;
  m_setCaptureCount = 0;
  for (auto& s : m_scroll) s.setInfoCount = s.setPosCount = 0;
  m_menus.clear();
  m_dragPoints.clear();
  m_ownerMessages.clear();
}

void FakeWindow::GiveFocus() {
  if (m_focus) return;
  // Set before the callback, so HasFocus already answers true inside OnSetFocus.
  m_focus = true;
  if (m_handler) m_handler->OnSetFocus();
}

void FakeWindow::TakeFocus() {
  if (!m_focus) return;
  m_focus = false;
  if (m_handler) m_handler->OnKillFocus();
}

void FakeWindow::LoseCapture() {
  if (!m_capture) return;
  m_capture = false;
  if (m_handler) m_handler->OnCaptureLost();
}

void FakeWindow::SetKeyDown(int vk, bool down) {
  if (down) {
    m_keysDown.insert(vk);
  } else {
    m_keysDown.erase(vk);
  }
}

bool FakeWindow::FireTimer(unsigned id) {
  if (!HasTimer(id)) return false;
  // The timer stays active after firing until StopTimer removes it.
  if (m_handler) m_handler->OnTimer(id);
  return true;
}

std::vector<FakeProgressControl*> FakeWindow::ProgressControls() const {
  // The set is ordered by pointer, so the result does not follow creation order.
  return {m_children->live.begin(), m_children->live.end()};
}

Rect FakeWindow::GetClientRect() { return {0, 0, m_width, m_height}; }

Rect FakeWindow::GetWindowRect() { return m_windowRect; }

void FakeWindow::SetWindowRect(const Rect& r) {
  // Compared before the members are overwritten; a move that keeps the size sends no OnSize.
  const bool resized = r.Width() != m_width || r.Height() != m_height;
  m_windowRect = r;
  m_width = r.Width();
  m_height = r.Height();
  // Moving a window sends its new size at once, as the platform does.
  if (resized && m_handler) m_handler->OnSize(m_width, m_height);
}

Point FakeWindow::ClientToScreen(Point p) {
  return {p.x + m_screenOrigin.x, p.y + m_screenOrigin.y};
}

void FakeWindow::Invalidate(bool erase) {
  ++m_invalidateCount;
  m_lastErase = erase;
  m_needsPaint = true;
}

void FakeWindow::RepaintNow() {
  ++m_repaintCount;
  Paint();
}

std::unique_ptr<DrawContext> FakeWindow::MeasuringContext() {
  return std::make_unique<RecordingDrawContext>();
}

void FakeWindow::CreateCaret(int width, int height) {
  ++m_caretCreates;
  m_caret.exists = true;
  m_caret.width = width;
  m_caret.height = height;
  // Creating again hides a visible caret but keeps its position, unlike DestroyCaret, which resets
  // everything.
  m_caret.hideLevel = 1;
}

void FakeWindow::DestroyCaret() {
  m_caret = CaretState{};
}

void FakeWindow::SetCaretPos(int x, int y) {
  if (!m_caret.exists) return;
  m_caret.x = x;
  m_caret.y = y;
}

void FakeWindow::ShowCaret() {
  // Extra calls at level 0 are not saved up, while two HideCaret calls need two ShowCaret calls to
  // undo.
  if (m_caret.exists && m_caret.hideLevel > 0) --m_caret.hideLevel;
}

void FakeWindow::HideCaret() {
  if (m_caret.exists) ++m_caret.hideLevel;
}

void FakeWindow::ClampScroll(ScrollInfo& info) {
  // As the platform does: the page fits the range, the position the range
  // less the page.
  if (info.max < info.min) info.max = info.min;
  const int span = info.max - info.min + 1;
  info.page = std::clamp(info.page, 0, span);
  // The last position that still shows a full page. For 0..99 with page 10, top is 90, so a
  // position of 95 becomes 90. Page 0 counts as one unit here, giving top 99.
  const int top = info.max - std::max(info.page - 1, 0);
  info.pos = std::clamp(info.pos, info.min, std::max(info.min, top));
}

void FakeWindow::SetScrollInfo(ScrollBar bar, const ScrollInfo& info, bool redraw) {
  ScrollState& s = m_scroll[Index(bar)];
  s.info = info;
  ClampScroll(s.info);
  ++s.setInfoCount;
  s.lastRedraw = redraw;
}

void FakeWindow::SetScrollPos(ScrollBar bar, int pos, bool redraw) {
  ScrollState& s = m_scroll[Index(bar)];
  s.info.pos = pos;
  // Clamps against the range and page kept from the last SetScrollInfo.
  ClampScroll(s.info);
  ++s.setPosCount;
  s.lastRedraw = redraw;
}

void FakeWindow::EnableScrollBar(ScrollBar bar, bool enable) { m_scroll[Index(bar)].enabled = enable; }

void FakeWindow::SetCapture() {
  ++m_setCaptureCount;
  m_capture = true;
}

void FakeWindow::ReleaseCapture() {
  // A voluntary release does not call OnCaptureLost; only LoseCapture does.
  m_capture = false;
}

bool FakeWindow::HasCapture() { return m_capture; }

void FakeWindow::SetFocus() { GiveFocus(); }

bool FakeWindow::HasFocus() { return m_focus; }

bool FakeWindow::DetectDrag(Point screenPoint) {
  m_dragPoints.push_back(screenPoint);
  if (m_dragAnswers.empty()) return false;
  const bool answer = m_dragAnswers.front();
  m_dragAnswers.pop_front();
  return answer;
}

bool FakeWindow::IsKeyDown(int vk) { return m_keysDown.count(vk) != 0; }

int FakeWindow::ShowPopupMenu(const std::vector<MenuItem>& items, Point screenPoint) {
  int choice = 0;
  if (!m_menuChoices.empty()) {
    choice = m_menuChoices.front();
    m_menuChoices.pop_front();
  }
  // An empty queue gives 0, and a choice that matches no enabled item is used up and also becomes
  // 0. The log keeps the final result, not the queued choice.
  const bool selectable = std::any_of(items.begin(), items.end(), [choice](const MenuItem& m) {
    return !m.separator && m.enabled && m.id == choice;
  });
  const int result = selectable ? choice : 0;
  m_menus.push_back({items, screenPoint, result});
  return result;
}

bool FakeWindow::StartTimer(unsigned id, unsigned periodMs) {
  if (m_failTimers) return false;
  // Starting an id that is already active just replaces its period.
  m_timers[id] = periodMs;
  return true;
}

void FakeWindow::StopTimer(unsigned id) { m_timers.erase(id); }

void FakeWindow::SetCursor(Cursor c) {
  m_cursor = c;
}

void FakeWindow::SetToolTip(const std::string& text) { m_toolTip = text; }

std::unique_ptr<ProgressControl> FakeWindow::CreateProgressControl(bool smooth) {
  if (m_failProgress) return nullptr;
  // Refused requests are not counted.
  ++m_progressCreated;
  return std::make_unique<FakeProgressControl>(smooth, m_children);
}

int FakeWindow::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  ++m_messageBoxes;
  return Window::ShowMessageBox(text, caption, style);
}

void FakeWindow::ForwardMouseToOwner(const OwnerMouseEvent& event) {
  // Logged before the hook runs, so the hook finds the event in OwnerMessages.
  m_ownerMessages.push_back(event);
  if (m_ownerHook) m_ownerHook(event);
}

FakeProgressControl::FakeProgressControl(bool smooth,
                                         std::shared_ptr<FakeWindow::ChildRegistry> registry)
    : m_smooth(smooth), m_registry(std::move(registry)) {
  if (m_registry) m_registry->live.insert(this);
}

FakeProgressControl::~FakeProgressControl() {
  if (m_registry) m_registry->live.erase(this);
}

void FakeProgressControl::SetRange(int lower, int upper) {
  m_lower = lower;
  // A reversed range collapses to its lower end: SetRange(50, 10) gives 50..50 and moves the
  // position to 50.
  m_upper = std::max(lower, upper);
  m_pos = Clamp(m_pos);
}

void FakeProgressControl::SetPos(int pos) {
  m_pos = Clamp(pos);
}

void FakeProgressControl::DeltaPos(int delta) {
  // Added in a wider type so that a large delta cannot overflow before the clamp. With the default
  // range, 90 plus 20 gives 110 and ends at 100.
  const long long next = static_cast<long long>(m_pos) + delta;
  m_pos = next > m_upper ? m_upper : (next < m_lower ? m_lower : static_cast<int>(next));
}

void FakeProgressControl::Move(const Rect& r) {
  m_rect = r;
}

}  // namespace tavro::platform::fake
