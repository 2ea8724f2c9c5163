// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/StatusDispatcher.h"

#include <utility>

namespace tavro::ops {
namespace {

inline void CpuRelax() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_ia32_pause();
#elif defined(__GNUC__) && defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Spins up to budget for pred; true when it came true. The other side of a
// hand-off usually answers within a few microseconds, far sooner than a
// blocked thread is woken.
template <class Pred>
bool SpinFor(Pred pred, std::chrono::microseconds budget) {
  const auto end = std::chrono::steady_clock::now() + budget;
  do {
    for (int i = 0; i < 32; ++i) {
      if (pred()) return true;
      CpuRelax();
    }
  } while (std::chrono::steady_clock::now() < end);
  return pred();
}

constexpr std::chrono::microseconds kSpinBudget{50};

}  // namespace

StatusDispatcher::StatusDispatcher(std::function<void()> wake)
    : m_wake(std::move(wake)),
      m_uiThread(std::this_thread::get_id()),
      m_spin(std::thread::hardware_concurrency() > 1) {}

StatusDispatcher::~StatusDispatcher() { Shutdown(); }

void StatusDispatcher::BindUiThread() {
  std::lock_guard lock(m_mutex);
  m_uiThread = std::this_thread::get_id();
}

bool StatusDispatcher::OnUiThread() const {
  std::lock_guard lock(m_mutex);
  return m_uiThread == std::this_thread::get_id();
}

bool StatusDispatcher::Send(Task task) {
  if (OnUiThread()) {
    if (IsShutDown()) return false;
    task();
    return true;
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  if (!Enqueue(Entry{std::move(task), done})) return false;
  auto finished = [&] {
    return done->load(std::memory_order_acquire) || m_shutDownFlag.load(std::memory_order_acquire);
  };
  if (m_spin && SpinFor(finished, kSpinBudget)) return done->load(std::memory_order_acquire);
  std::unique_lock lock(m_mutex);
  // done is set under m_mutex by the pumping thread; a shutdown also ends
  // the wait, whether or not the task ran.
  m_sendDone.wait(lock, [&] { return done->load() || m_shutDown; });
  return done->load();
}

bool StatusDispatcher::Post(Task task) { return Enqueue(Entry{std::move(task), nullptr}); }

bool StatusDispatcher::Enqueue(Entry e) {
  bool wasIdle = false;
  {
    std::lock_guard lock(m_mutex);
    if (m_shutDown) return false;
    wasIdle = m_queue.empty();
    m_queue.push_back(std::move(e));
    m_pending.fetch_add(1, std::memory_order_release);
  }
  m_queued.notify_all();
  // A pump drains the queue until it is empty, so only a task that finds it
  // empty needs one scheduled: a run of progress steps costs one wake-up.
  if (wasIdle && m_wake) m_wake();
  return true;
}

bool StatusDispatcher::PopFront(Entry& out) {
  std::lock_guard lock(m_mutex);
  if (m_queue.empty() || m_shutDown) return false;
  out = std::move(m_queue.front());
  m_queue.pop_front();
  m_pending.fetch_sub(1, std::memory_order_release);
  return true;
}

void StatusDispatcher::Finish(const Entry& e) {
  if (!e.done) return;
  {
    std::lock_guard lock(m_mutex);
    e.done->store(true, std::memory_order_release);
  }
  m_sendDone.notify_all();
}

std::size_t StatusDispatcher::Pump() {
  std::size_t ran = 0;
  Entry e;
  while (PopFront(e)) {
    try {
      e.task();
    } catch (...) {
      Finish(e);  // never leave a sender waiting
      throw;
    }
    Finish(e);
    e = Entry{};
    ++ran;
  }
  return ran;
}

std::size_t StatusDispatcher::WaitAndPump(std::chrono::milliseconds timeout) {
  auto ready = [&] {
    return m_pending.load(std::memory_order_acquire) > 0 ||
           m_shutDownFlag.load(std::memory_order_acquire);
  };
  if (m_spin && m_uiSpin && timeout.count() > 0) m_uiSpin = SpinFor(ready, kSpinBudget);
  if (!ready()) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(m_mutex);
    if (!m_queued.wait_for(lock, timeout, [&] { return !m_queue.empty() || m_shutDown; }))
      return 0;
    if (m_shutDown) return 0;
    m_uiSpin = std::chrono::steady_clock::now() - start < kSpinBudget;
  }
  return Pump();
}

void StatusDispatcher::Shutdown() {
  std::deque<Entry> dropped;
  {
    std::lock_guard lock(m_mutex);
    m_shutDown = true;
    m_shutDownFlag.store(true, std::memory_order_release);
    dropped.swap(m_queue);
    m_pending.store(0, std::memory_order_release);
  }
  m_sendDone.notify_all();
  m_queued.notify_all();
  // The dropped tasks are destroyed here, outside the lock.
}

bool StatusDispatcher::IsShutDown() const {
  std::lock_guard lock(m_mutex);
  return m_shutDown;
}

}  // namespace tavro::ops
