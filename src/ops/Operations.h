// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The operations on the programmer: connecting, the check before an
// operation, auto-select, and the four workers (read, verify, write, erase)
// with the frame they share. They reach the front end only through OpsHost.
//
// Notifications of a worker: (0,1) sent, its state sent, one (2,k) posted per
// block in order (a step never waits for the front end), then exactly one
// final state posted; with no programmer, only (0,2) posted and the two
// absence beeps. Every worker ends with
// EnableDeviceCommands(true) after its last notification, unless it was
// stopped: a stopped worker calls nothing more on the host (the front end is
// closing) and still closes the programmer.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "device/HidDevice.h"
#include "ops/ChipSelection.h"
#include "ops/OpsHost.h"
#include "ops/WorkerRunner.h"

namespace tavro::ops {

// Opens the programmer link names (by default the process's choice,
// device::ChosenProgrammer()). Present: sends (0,1), handle set, true.
// Absent: posts (0,2), beeps 1200/70 then 1400/70, false. Busy (another
// process holds it): posts (1,5), false.
bool ConnectProgrammer(OpsHost& host, device::DeviceHandle& handle);
bool ConnectProgrammer(OpsHost& host, const device::ProgrammerLink& link, device::DeviceHandle& handle);

// How the identification answer is judged (signed byte).
enum class IdentClass { HardwareError, NotRecognised, Chip };
IdentClass ClassifyIdent(std::int8_t code);

// The check before an operation, with the reason when it refuses.
enum class CheckVerdict { Passed, Absent, TransferFailed, HardwareError, NotRecognised, WrongChip };
struct CheckResult {
  CheckVerdict verdict = CheckVerdict::Absent;
  int chipFound = -1;  // type found by identification, when it answered 1 to 7
};
// UI thread. Gives its verdict and shows nothing: each front end presents a
// refusal in its own way. A failed transfer posts (1,5).
CheckResult CheckChipDetailed(OpsHost& host);

// Auto-select. UI thread. Gives its verdict by notifications; on a chip
// found moves the chip list, g_chipType and the image to it.
enum class AutoSelectResult { Absent, TransferFailed, HardwareError, NotRecognised, Selected };
AutoSelectResult AutoSelect(OpsHost& host);

// WriteVerify: a write, then the chip read back and compared with the data
// sent, in one run (one connection): its start is "正在写入", its read-back
// "正在回读", and it succeeds only when every byte read back matches.
// BlankCheck: the chip read without replacing the image; it ends with
// STATE_BLANK or STATE_NOT_BLANK, and its report carries the bytes read.
enum class OpKind { Read, Verify, Write, Erase, WriteVerify, BlankCheck };

enum class WorkerOutcome { Success, Absent, TransferFailed, Difference, Stopped };

// Where a verify first found the chip different from the image.
struct VerifyDifference {
  std::uint32_t address = 0;
  std::uint8_t expected = 0;  // image
  std::uint8_t found = 0;     // chip
};

// A worker's inputs, taken by value on the UI thread when it starts: it
// reads no process-wide value after that.
struct WorkerJob {
  OpKind kind = OpKind::Read;
  ChipType chipType = 0;
  std::uint32_t capacity = 0;
  std::vector<std::uint8_t> image;  // write, verify, write-verify: first capacity bytes
  device::ProgrammerLink programmer;  // backend and interface path
  // Verify and write-verify's read-back: read on past the first difference
  // (with no further steps posted) and hand the chip's bytes back in
  // WorkerReport::chip.
  bool wholeChip = false;
};
// UI thread: the job for kind from g_chipType, g_chipCapacity, the image and
// the chosen programmer.
WorkerJob MakeJob(OpsHost& host, OpKind kind);

struct WorkerReport {
  WorkerOutcome outcome = WorkerOutcome::Stopped;
  std::optional<VerifyDifference> difference;  // verify, write-verify's read-back
  // Every byte the chip holds, for a verify of a whole-chip job that
  // differed and for a blank check (empty when the chip was not read whole:
  // a later block could not be read or the run was stopped).
  std::vector<std::uint8_t> chip;
  // Write, erase: the bytes from address 0 the programmer acknowledged; a
  // failed or stopped run changed these and no others on the chip, except
  // for the block whose transfer failed (failedBlock), which it may have
  // taken in part.
  std::uint32_t bytesDone = 0;
  bool failedBlock = false;
};

// The four workers. Each runs the shared frame: connect, state sent, chip
// report, its loop, one final post, close, re-enable. They check stop at
// every block boundary. Any thread. These reach the programmer the process
// has chosen; RunJob the one its job names.
WorkerReport ReadThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                            std::stop_token stop = {});
WorkerReport VerifyThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                              std::vector<std::uint8_t> image, std::stop_token stop = {});
WorkerReport WriteThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                             std::vector<std::uint8_t> image, std::stop_token stop = {});
WorkerReport EraseThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                             std::stop_token stop = {});
WorkerReport RunJob(OpsHost& host, const WorkerJob& job, std::stop_token stop = {});

// Starting an operation, UI thread: nothing while a worker runs; else the
// check, disable the device commands, take the job, start the worker. When
// the thread cannot be started: (1,5) posted and the commands enabled again.
// onEnd, when given, runs on the worker thread after the worker has ended.
enum class StartResult { Started, Busy, CheckRefused, ThreadFailed };
struct StartReport {
  StartResult result = StartResult::Busy;
  CheckResult check;
};
// wholeChip: see WorkerJob.
StartReport StartWorker(OpsHost& host, WorkerRunner& runner, OpKind kind,
                        std::function<void(const WorkerReport&)> onEnd = {}, bool wholeChip = false);

}  // namespace tavro::ops
