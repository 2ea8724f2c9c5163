// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunOp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>

#include "cli/Interrupt.h"
#include "cli/Json.h"
#include "cli/Report.h"
#include "device/ChipTable.h"
#include "ops/WorkerRunner.h"
#include "res/Resources.h"

namespace tavro::cli {
namespace {

// Pumps the status channel on this thread until done is set. A stop signal
// stops the worker at its next block; it ends by itself then, so every
// block it finished is counted.
void PumpUntil(CliHost& host, ops::WorkerRunner& runner, const std::atomic<bool>& done) {
  // Pairs with the release stores in RunOperation: once done reads true, the report written before
  // it is visible here.
  while (!done.load(std::memory_order_acquire)) {
    // The signal handler only sets a flag, so it has to be polled. The request is repeated each
    // round until the worker has ended.
    if (StopSignal() != 0) runner.RequestStop();
    // The short wait bounds how long a stop signal goes unnoticed when no status arrives, to about
    // 20 ms.
    host.Dispatcher().WaitAndPump(std::chrono::milliseconds(20));
  }
  // Delivers what is still queued, which matters when done was set directly because the post
  // failed.
  host.Dispatcher().Pump();
}

// "stopped after 6016 of 16384 bytes written; the chip is partly written"
std::string StoppedText(const CliHost& host, ops::OpKind kind, const std::string& fileName) {
  using ops::OpKind;
  const bool blocks64 = kind == OpKind::Write || kind == OpKind::Erase;
  const unsigned done =
      unsigned(host.StepsDone()) * unsigned(blocks64 ? device::WRITE_BLOCK_SIZE : device::READ_BLOCK_SIZE);
  const unsigned total = unsigned(ops::g_chipCapacity);
  std::string what =
      "stopped after " + std::to_string(std::min(done, total)) + " of " + std::to_string(total) + " bytes ";
  switch (kind) {
    case OpKind::Write: what += done == 0 ? "written; the chip is unchanged" : "written; the chip is partly written"; break;
    case OpKind::Erase: what += done == 0 ? "erased; the chip is unchanged" : "erased; the chip is partly erased"; break;
    case OpKind::Read:
      what += "read" + (fileName.empty() ? std::string() : "; " + fileName + " was not written");
      break;
    case OpKind::Verify: what += "compared; no difference in them"; break;
    // The tool runs these as a write and a verify, and as a read.
    case OpKind::WriteVerify:
    case OpKind::BlankCheck: break;
  }
  return what;
}

}  // namespace

std::optional<int> RunOperation(CliHost& host, ops::OpKind kind, int wanted, ops::WorkerReport& report,
                                bool readsIntoFile, const std::string& fileName) {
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
    case StartResult::Started: NoteChipFound(); break;
    case StartResult::CheckRefused: return SayCheck(start.check, wanted);
    case StartResult::Busy:
    case StartResult::ThreadFailed:
      Error("cannot start the operation's thread");
      return EXIT_TRANSFER;
  }
  PumpUntil(host, runner, ended);
  runner.RequestStopAndJoin();

  switch (report.outcome) {
    case WorkerOutcome::Success:
    case WorkerOutcome::Difference: return std::nullopt;
    case WorkerOutcome::Absent: return SayAbsent();
    case WorkerOutcome::TransferFailed: {
      // A write or an erase that failed part-way has changed the chip: say how far.
      const std::string howFar = HowFar(kind, report);
      Say(res::TEXT_STATE_FAILURE, "a transfer to the programmer failed" +
                      std::string(readsIntoFile ? "; " + (fileName.empty() ? std::string("FILE") : fileName) +
                                                      " was not written"
                                                : "") +
                      (howFar.empty() ? "" : "; " + howFar));
      return EXIT_TRANSFER;
    }
    case WorkerOutcome::Stopped:
      HowFar(kind, report);  // the ranges for --json; the line counts the bytes
      if (StopSignal() != 0) {
        Error(StoppedText(host, kind, readsIntoFile ? fileName : std::string()));
        return StopExitStatus(StopSignal());
      }
      Error("the operation was stopped");
      return EXIT_TRANSFER;
  }
  return EXIT_TRANSFER;
}

}  // namespace tavro::cli
