// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunOp.h"

#include <atomic>
#include <chrono>
#include <string>

#include "cli/Report.h"
#include "ops/WorkerRunner.h"

namespace tavro::cli {
namespace {

// Pumps the status channel on this thread until done is set.
void PumpUntil(CliHost& host, const std::atomic<bool>& done) {
  while (!done.load(std::memory_order_acquire))
    host.Dispatcher().WaitAndPump(std::chrono::milliseconds(50));
  host.Dispatcher().Pump();
}

}  // namespace

std::optional<int> RunOperation(CliHost& host, ops::OpKind kind, int wanted, ops::WorkerReport& report,
                                bool readsIntoFile) {
  using namespace ops;
  WorkerRunner runner;
  std::atomic<bool> ended{false};
  const StartReport start = StartWorker(host, runner, kind, [&](const WorkerReport& r) {
    report = r;
    // Queued behind the worker's last notification, so it is seen after it.
    if (!host.Dispatcher().Post([&ended] { ended.store(true, std::memory_order_release); }))
      ended.store(true, std::memory_order_release);
  });
  host.Dispatcher().Pump();
  switch (start.result) {
    case StartResult::Started: break;
    case StartResult::CheckRefused: return SayCheck(start.check, wanted);
    case StartResult::Busy:
    case StartResult::ThreadFailed:
      Error("cannot start the operation's thread");
      return EXIT_TRANSFER;
  }
  PumpUntil(host, ended);
  runner.RequestStopAndJoin();

  switch (report.outcome) {
    case WorkerOutcome::Success:
    case WorkerOutcome::Difference: return std::nullopt;
    case WorkerOutcome::Absent: return SayAbsent();
    case WorkerOutcome::TransferFailed:
      Say("失败", "a transfer to the programmer failed" + std::string(readsIntoFile ? "; FILE was not written" : ""));
      return EXIT_TRANSFER;
    case WorkerOutcome::Stopped:
      Error("the operation was stopped");
      return EXIT_TRANSFER;
  }
  return EXIT_TRANSFER;
}

}  // namespace tavro::cli
