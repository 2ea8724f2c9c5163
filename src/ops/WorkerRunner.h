// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs at most one operation worker at a time on a std::jthread. Closing the
// front end calls RequestStopAndJoin: the worker sees the stop at its next
// block boundary, closes the programmer and ends; the call returns once it
// has. Release any sender the worker may be waiting on first
// (StatusDispatcher::Shutdown), or the join waits for a task nobody runs.

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace tavro::ops {

class WorkerRunner {
 public:
  using Worker = std::function<void(std::stop_token)>;

  WorkerRunner() = default;
  virtual ~WorkerRunner();
  WorkerRunner(const WorkerRunner&) = delete;
  WorkerRunner& operator=(const WorkerRunner&) = delete;

  // Starts worker on a new thread. False when one is still running or the
  // thread could not be started; the worker then does not run.
  bool Start(Worker worker);

  // True from a successful Start until the worker's routine has returned.
  bool Running() const;

  // Asks the worker to stop at its next block boundary, without waiting.
  void RequestStop();

  // Asks the worker to stop and waits until it has ended. No-op when none.
  void RequestStopAndJoin();

 protected:
  // Creates the thread; false when that fails. Tests override it.
  virtual bool Launch(std::function<void(std::stop_token)> body);

 private:
  std::jthread m_thread;
  std::shared_ptr<std::atomic<bool>> m_running = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tavro::ops
