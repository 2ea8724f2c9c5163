#include "ops/StatusDispatcher.h"

#include <utility>

namespace tavro {

StatusDispatcher::StatusDispatcher(std::function<void()> wake)
    : m_wake(std::move(wake)), m_uiThread(std::this_thread::get_id()) {}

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
  auto done = std::make_shared<bool>(false);
  {
    std::lock_guard lock(m_mutex);
    if (m_shutDown) return false;
    m_queue.push_back(Entry{std::move(task), done});
  }
  m_queued.notify_all();
  if (m_wake) m_wake();
  std::unique_lock lock(m_mutex);
  // done is written under m_mutex by the pumping thread; a shutdown also
  // ends the wait, whether or not the task ran.
  m_sendDone.wait(lock, [&] { return *done || m_shutDown; });
  return *done;
}

bool StatusDispatcher::Post(Task task) {
  {
    std::lock_guard lock(m_mutex);
    if (m_shutDown) return false;
    m_queue.push_back(Entry{std::move(task), nullptr});
  }
  m_queued.notify_all();
  if (m_wake) m_wake();
  return true;
}

bool StatusDispatcher::PopFront(Entry& out) {
  std::lock_guard lock(m_mutex);
  if (m_queue.empty() || m_shutDown) return false;
  out = std::move(m_queue.front());
  m_queue.pop_front();
  return true;
}

void StatusDispatcher::Finish(const Entry& e) {
  if (!e.done) return;
  {
    std::lock_guard lock(m_mutex);
    *e.done = true;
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
  {
    std::unique_lock lock(m_mutex);
    if (!m_queued.wait_for(lock, timeout, [&] { return !m_queue.empty() || m_shutDown; }))
      return 0;
    if (m_shutDown) return 0;
  }
  return Pump();
}

void StatusDispatcher::Shutdown() {
  std::deque<Entry> dropped;
  {
    std::lock_guard lock(m_mutex);
    m_shutDown = true;
    dropped.swap(m_queue);
  }
  m_sendDone.notify_all();
  m_queued.notify_all();
  // The dropped tasks are destroyed here, outside the lock.
}

bool StatusDispatcher::IsShutDown() const {
  std::lock_guard lock(m_mutex);
  return m_shutDown;
}

}  // namespace tavro
