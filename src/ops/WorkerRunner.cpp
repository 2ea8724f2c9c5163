// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/WorkerRunner.h"

#include <system_error>
#include <utility>

namespace tavro::ops {

// Runs one worker at a time on m_thread; m_running is set before launch and cleared on the thread
// once the worker returns, which lets Start refuse a second one.
WorkerRunner::~WorkerRunner() { RequestStopAndJoin(); }

bool WorkerRunner::Running() const { return m_running->load(std::memory_order_acquire); }

bool WorkerRunner::Start(Worker worker) {
  if (Running()) return false;
  if (m_thread.joinable()) m_thread.join();  // the previous one has returned
  // Set before the launch: set afterwards, it could overwrite the false of a worker that had
  // already finished.
  m_running->store(true, std::memory_order_release);
  // The thread shares ownership of the flag, so it needs no access to this object.
  auto running = m_running;
  auto body = [running, w = std::move(worker)](std::stop_token st) {
    w(st);
    running->store(false, std::memory_order_release);
  };
  if (!Launch(std::move(body))) {
    m_running->store(false, std::memory_order_release);
    return false;
  }
  return true;
}

bool WorkerRunner::Launch(std::function<void(std::stop_token)> body) {
  try {
    m_thread = std::jthread(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void WorkerRunner::RequestStop() {
  if (m_thread.joinable()) m_thread.request_stop();
}

void WorkerRunner::RequestStopAndJoin() {
  if (!m_thread.joinable()) return;
  m_thread.request_stop();
  m_thread.join();
}

}  // namespace tavro::ops
