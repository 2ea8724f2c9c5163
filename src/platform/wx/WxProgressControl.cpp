// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wx/WxProgressControl.h"

#include <algorithm>

#include <chrono>

#include <wx/dcbuffer.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "platform/ProgressPaint.h"
#include "platform/wx/WxDrawContext.h"

namespace tavro::platform::wx {
namespace {

struct ProgressState {
  int lower = 0, upper = 100, pos = 0;
  bool smooth = false;
  Rect rect;
};

class ProgressWindow : public wxWindow {
 public:
  ProgressWindow(wxWindow* parent, std::shared_ptr<ProgressState> state) : m_state(std::move(state)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxPoint(0, 0), wxSize(1, 1), wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE);
    Hide();
    Bind(wxEVT_PAINT, &ProgressWindow::OnPaint, this);
    m_timer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RefreshNow(); });
  }
  bool AcceptsFocus() const override { return false; }

  // A worker steps the bar up to a thousand times a second; repainting at
  // most every kMinInterval keeps the bar smooth to the eye without the
  // paints crowding out the handling of the steps behind it. The last change
  // is always shown, a moment later at most.
  void RequestRefresh() {
    const auto now = std::chrono::steady_clock::now();
    const auto since = now - m_lastRefresh;
    if (since >= kMinInterval) {
      RefreshNow();
    } else if (!m_timer.IsRunning()) {
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kMinInterval - since);
      m_timer.StartOnce(std::max<int>(1, static_cast<int>(wait.count())));
    }
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxBufferedPaintDC dc(this);
    WxDrawContext ctx(dc);
    const wxSize s = GetClientSize();
    PaintProgressBar(ctx, {0, 0, s.x, s.y}, m_state->lower, m_state->upper, m_state->pos,
                     m_state->smooth);
  }
  void RefreshNow() {
    m_timer.Stop();
    m_lastRefresh = std::chrono::steady_clock::now();
    Refresh(false);
  }

  static constexpr std::chrono::milliseconds kMinInterval{40};
  std::shared_ptr<ProgressState> m_state;
  wxTimer m_timer;
  std::chrono::steady_clock::time_point m_lastRefresh{};
};

class WxProgressControl : public ProgressControl {
 public:
  WxProgressControl(wxWindow* parent, bool smooth) : m_state(std::make_shared<ProgressState>()) {
    m_state->smooth = smooth;
    m_window = new ProgressWindow(parent, m_state);
  }
  ~WxProgressControl() override {
    if (m_window) m_window->Destroy();
  }

  void SetRange(int lower, int upper) override {
    m_state->lower = lower;
    m_state->upper = std::max(lower, upper);
    m_state->pos = Clamp(m_state->pos);
    Changed();
  }
  void SetPos(int pos) override {
    m_state->pos = Clamp(pos);
    Changed();
  }
  void DeltaPos(int delta) override {
    const long long next = static_cast<long long>(m_state->pos) + delta;
    m_state->pos = static_cast<int>(std::clamp<long long>(next, m_state->lower, m_state->upper));
    Changed();
  }
  int GetPos() const override { return m_state->pos; }
  int GetLower() const override { return m_state->lower; }
  int GetUpper() const override { return m_state->upper; }
  void Move(const Rect& logical) override {
    m_state->rect = logical;
    if (!m_window) return;
    // Placed in its parent's logical units, drawn in the device's.
    const Rect r = DeviceScaleOf(m_window->GetParent()).ToDevice(logical);
    if (r.IsEmpty()) {
      m_window->Hide();
      return;
    }
    const wxRect now = m_window->GetRect();
    if (now != wxRect(r.left, r.top, r.Width(), r.Height())) {
      m_window->SetSize(r.left, r.top, r.Width(), r.Height());
    }
    if (!m_window->IsShown()) m_window->Show();
  }
  Rect GetRect() const override { return m_state->rect; }
  bool IsSmooth() const override { return m_state->smooth; }

  wxWindow* Window() const { return m_window.get(); }

 private:
  int Clamp(int v) const { return std::clamp(v, m_state->lower, m_state->upper); }
  // Only invalidate: a synchronous repaint for every posted step would fall
  // behind the worker; the bar paints when the event loop is idle.
  void Changed() {
    if (m_window && m_window->IsShown()) m_window->RequestRefresh();
  }

  std::shared_ptr<ProgressState> m_state;
  wxWeakRef<ProgressWindow> m_window;
};

}  // namespace

std::unique_ptr<ProgressControl> CreateWxProgressControl(wxWindow* parent, bool smooth) {
  if (!parent) return nullptr;
  return std::make_unique<WxProgressControl>(parent, smooth);
}

wxWindow* ProgressWindowOf(ProgressControl& control) {
  auto* wx = dynamic_cast<WxProgressControl*>(&control);
  return wx ? wx->Window() : nullptr;
}

}  // namespace tavro::platform::wx
