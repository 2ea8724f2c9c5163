// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wx/UiWake.h"

#include <atomic>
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

}  // namespace

UiWake::UiWake(wxEvtHandler& owner, std::function<void()> task)
    : m_owner(owner), m_shared(std::make_shared<Shared>()) {
  m_shared->task = std::move(task);
}

UiWake::~UiWake() { m_shared->alive.store(false, std::memory_order_release); }

void UiWake::Wake() {
#if defined(__WXGTK__)
  if (IdleAddFull add = GlibIdleAddFull()) {
    add(kGlibPriorityHigh, &RunOnce, new std::shared_ptr<Shared>(m_shared), &Release);
    return;
  }
#endif
  std::weak_ptr<Shared> weak = m_shared;
  m_owner.CallAfter([weak] {
    if (auto s = weak.lock(); s && s->alive.load(std::memory_order_acquire)) s->task();
  });
}

}  // namespace tavro::platform::wx
