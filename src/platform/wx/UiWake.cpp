// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wx/UiWake.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <wx/event.h>

#if defined(__WXGTK__)
#include <dlfcn.h>
#endif

namespace tavro::platform::wx {

struct UiWake::Shared {
  std::function<void()> task;
  std::atomic<bool> alive{true};
};

namespace {

#if defined(__WXGTK__)
// GLib is loaded with the toolkit; its headers are not needed for one call.
using SourceFunc = int (*)(void*);
using DestroyNotify = void (*)(void*);
using IdleAddFull = unsigned (*)(int, SourceFunc, void*, DestroyNotify);
constexpr int kGlibPriorityHigh = -100;

IdleAddFull GlibIdleAddFull() {
  static const IdleAddFull fn =
      reinterpret_cast<IdleAddFull>(::dlsym(RTLD_DEFAULT, "g_idle_add_full"));
  return fn;
}

int RunOnce(void* data) {
  auto* shared = static_cast<std::shared_ptr<UiWake::Shared>*>(data);
  if ((*shared)->alive.load(std::memory_order_acquire)) (*shared)->task();
  return 0;  // G_SOURCE_REMOVE
}

void Release(void* data) { delete static_cast<std::shared_ptr<UiWake::Shared>*>(data); }
#endif

#if defined(__WXMSW__)
// Windows makes WM_TIMER and WM_PAINT only when no posted message waits. A
// worker that posts its next step as soon as this one is taken keeps the
// queue full for a whole operation: no repaint, no timer until it ends. The
// ones due are served after each step.
void ServeStarvedMessages() {
  MSG msg;
  for (int i = 0; i < 16 && ::PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE); ++i)
    ::DispatchMessageW(&msg);
  for (int i = 0; i < 16 && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
    ::DispatchMessageW(&msg);
}

// Wakes are window messages to a message-only window of the UI thread, not
// wx's CallAfter: every message loop serves them, modal ones included (wxMSW
// runs no CallAfter inside a modal loop that a CallAfter opened).
constexpr UINT kWakeMessage = WM_APP + 0x51;

LRESULT CALLBACK WakeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kWakeMessage) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  std::unique_ptr<std::shared_ptr<UiWake::Shared>> shared(reinterpret_cast<std::shared_ptr<UiWake::Shared>*>(lParam));
  if ((*shared)->alive.load(std::memory_order_acquire)) (*shared)->task();
  ServeStarvedMessages();
  return 0;
}

// Made on the UI thread by the first UiWake (they are made there).
HWND WakeWindow() {
  static const HWND hwnd = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &WakeWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavroUiWake";
    ::RegisterClassW(&wc);
    return ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }();
  return hwnd;
}
#endif

}  // namespace

UiWake::UiWake(wxEvtHandler& owner, std::function<void()> task)
    : m_owner(owner), m_shared(std::make_shared<Shared>()) {
  m_shared->task = std::move(task);
#if defined(__WXMSW__)
  WakeWindow();
#endif
}

UiWake::~UiWake() { m_shared->alive.store(false, std::memory_order_release); }

void UiWake::Wake() {
#if defined(__WXGTK__)
  if (IdleAddFull add = GlibIdleAddFull()) {
    add(kGlibPriorityHigh, &RunOnce, new std::shared_ptr<Shared>(m_shared), &Release);
    return;
  }
#elif defined(__WXMSW__)
  if (HWND hwnd = WakeWindow()) {
    auto* shared = new std::shared_ptr<Shared>(m_shared);
    if (::PostMessageW(hwnd, kWakeMessage, 0, reinterpret_cast<LPARAM>(shared))) return;
    delete shared;
  }
#endif
  std::weak_ptr<Shared> weak = m_shared;
  m_owner.CallAfter([weak] {
    if (auto s = weak.lock(); s && s->alive.load(std::memory_order_acquire)) s->task();
  });
}

}  // namespace tavro::platform::wx
