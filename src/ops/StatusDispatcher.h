// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hands work from any thread to the user-interface thread, toolkit-free.
// Send runs a task there and waits until it has run (directly when called
// on that thread, so a send from the handling thread cannot deadlock); Post
// queues it. Sends and posts share one queue, so they are handled in the
// order they were made. No lock is held while a task runs.
//
// The front end either pumps on its own (WaitAndPump, as the command-line
// tool does) or gives a wake hook that schedules Pump() on its UI thread
// (the desktop: CallAfter). Shutdown() drops what is queued and releases
// every waiting sender; the UI thread calls it before joining a worker.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tavro::ops {

class StatusDispatcher {
 public:
  using Task = std::function<void()>;

  // The constructing thread is the UI thread until BindUiThread says
  // otherwise. wake is called (from the queuing thread, no lock held) when a
  // task is queued behind no other, so one Pump() is due; it may be empty.
  explicit StatusDispatcher(std::function<void()> wake = {});
  ~StatusDispatcher();
  StatusDispatcher(const StatusDispatcher&) = delete;
  StatusDispatcher& operator=(const StatusDispatcher&) = delete;

  // Makes the calling thread the UI thread. Call before any worker starts.
  void BindUiThread();
  bool OnUiThread() const;

  // Runs task on the UI thread and returns once it has run: true; false when
  // the dispatcher was shut down before it ran (the task is then dropped).
  bool Send(Task task);
  // Queues task; false (dropped) after Shutdown.
  bool Post(Task task);

  // UI thread: runs queued tasks in order until the queue is empty; returns
  // how many ran.
  std::size_t Pump();
  // UI thread: waits up to timeout for a task, then pumps. Returns how many
  // ran (0 on timeout or after Shutdown).
  std::size_t WaitAndPump(std::chrono::milliseconds timeout);

  // Drops queued tasks, releases every waiting sender, refuses new tasks.
  void Shutdown();
  bool IsShutDown() const;

 private:
  struct Entry {
    Task task;
    std::shared_ptr<std::atomic<bool>> done;  // set when a sent task has run
  };

  bool Enqueue(Entry e);
  bool PopFront(Entry& out);
  void Finish(const Entry& e);

  std::function<void()> m_wake;
  mutable std::mutex m_mutex;
  std::condition_variable m_sendDone;  // senders wait here
  std::condition_variable m_queued;    // WaitAndPump waits here
  std::deque<Entry> m_queue;
  std::thread::id m_uiThread;
  bool m_shutDown = false;
  // Read without the lock by the short spin before a wait: a hand-off per
  // progress step must cost microseconds, not a sleep and a wake-up.
  std::atomic<std::size_t> m_pending{0};
  std::atomic<bool> m_shutDownFlag{false};
  const bool m_spin;
  // UI side: spin before waiting only while tasks come back to back (the
  // last wait was answered within the spin budget); at a slow pace a spin
  // only burns a core.
  bool m_uiSpin = true;
};

}  // namespace tavro::ops
