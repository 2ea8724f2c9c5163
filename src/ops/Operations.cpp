// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/Operations.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "device/DeviceChoice.h"
#include "device/Programmer.h"
#include "ops/OpStatus.h"

namespace tavro::ops {

using device::DeviceHandle;
using device::DeviceResult;
namespace HidDevice = device::HidDevice;
namespace Programmer = device::Programmer;
namespace {

// Runs the chip operations against a programmer and tells the host how they go. StartWorker checks
// the chip, copies the settings into a job and hands it to the runner; RunJob then picks the
// operation. Each operation goes through RunFrame, which connects, selects the chip, runs the
// operation's block loop and closes the handle. Writing and erasing share SendBlocks, while
// reading, comparing and blank checking share FetchBlocks. The programmer reads blocks in sequence
// without being given an address, so a chip report has to come before each pass over the chip.
bool Ok(device::DeviceResult r) { return r == DeviceResult::Ok; }

WorkerReport Outcome(WorkerOutcome o) {
  WorkerReport r;
  r.outcome = o;
  return r;
}

// The beginning and end every worker shares; loop is its own part, run with
// the programmer open and the chip report sent.
template <class Loop>
WorkerReport RunFrame(OpsHost& host, const device::ProgrammerLink& link, OpState state, ChipType type,
                      std::stop_token stop, Loop loop) {
  // A stop already requested here returns before the programmer is opened, so nothing is sent to
  // the host.
  if (stop.stop_requested()) return Outcome(WorkerOutcome::Stopped);
  WorkerReport rep;
  device::DeviceHandle handle = device::INVALID_DEVICE_HANDLE;
  // A false return also covers a programmer that is busy, so the Absent outcome does not by itself
  // mean that none is connected; the posted status tells the two apart.
  if (!ConnectProgrammer(host, link, handle)) {
    rep.outcome = WorkerOutcome::Absent;
  } else if (stop.stop_requested()) {
    rep.outcome = WorkerOutcome::Stopped;
  } else {
    // Sent rather than posted, so the host has set up the progress range before the first step
    // event can arrive. The stop is tested again afterwards because handling the event may take
    // time.
    host.SendStatus(OpStatus::State(state));
    if (stop.stop_requested()) {
      rep.outcome = WorkerOutcome::Stopped;
    } else if (!Ok(Programmer::SelectChip(handle, type))) {
      host.PostStatus(OpStatus::State(STATE_FAILED));
      rep.outcome = WorkerOutcome::TransferFailed;
    } else {
      // The loop's report replaces rep as a whole, so whatever the loop leaves unset keeps the
      // report's own defaults.
      rep = loop(handle);
    }
  }
  HidDevice::Close(handle);
  // A stopped run leaves the device commands as they are; every other outcome that gets this far
  // turns them back on, whether it succeeded or failed.
  if (rep.outcome != WorkerOutcome::Stopped) host.EnableDeviceCommands(true);
  return rep;
}

// The 64-byte block loop of writing and erasing. Its report counts the
// blocks acknowledged, so a front end can say what is on the chip now.
// With postSuccess false the caller has more to do before its verdict.
WorkerReport SendBlocks(OpsHost& host, DeviceHandle handle, const std::vector<std::uint8_t>& data,
                        std::uint32_t capacity, const std::stop_token& stop, bool postSuccess = true) {
  // The block number travels as one byte. The largest chip, 16384 bytes in blocks of 64, has 256
  // blocks, so the last index, 255, just fits.
  const std::uint32_t blocks = capacity / device::WRITE_BLOCK_SIZE;
  WorkerReport rep;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    // Set before block b is tried, so a stop or failure there counts the earlier blocks alone: a
    // failure at block 3 reports 3 * 64 = 192 bytes.
    rep.bytesDone = static_cast<std::uint32_t>(b * device::WRITE_BLOCK_SIZE);
    if (stop.stop_requested()) return rep;
    if (!Ok(Programmer::WriteBlock(handle, static_cast<std::uint8_t>(b),
                                   data.data() + std::size_t(b) * device::WRITE_BLOCK_SIZE))) {
      host.PostStatus(OpStatus::State(STATE_FAILED));
      rep.outcome = WorkerOutcome::TransferFailed;
      // Tells a block that was refused, whose contents on the chip are now uncertain, from a
      // failure that came outside the block loop.
      rep.failedBlock = true;
      return rep;
    }
    host.PostStatus(OpStatus::Step(static_cast<int>(b), static_cast<int>(blocks)));
  }
  rep.bytesDone = static_cast<std::uint32_t>(blocks * device::WRITE_BLOCK_SIZE);
  // A stop that arrives after the last block still suppresses the success, though bytesDone
  // already covers the whole chip.
  if (stop.stop_requested()) return rep;
  if (postSuccess) host.PostStatus(OpStatus::State(STATE_SUCCESS));
  rep.outcome = WorkerOutcome::Success;
  return rep;
}

}  // namespace

bool ConnectProgrammer(OpsHost& host, DeviceHandle& handle) {
  return ConnectProgrammer(host, device::ChosenProgrammer(), handle);
}

// The caller's handle is written only on success; until then it keeps the value it was given. The
// caller closes it. An absence is posted and followed by the two failure tones, while a busy
// programmer posts a failed state without sounding them here.
bool ConnectProgrammer(OpsHost& host, const device::ProgrammerLink& link, DeviceHandle& handle) {
  device::DeviceHandle opened = device::INVALID_DEVICE_HANDLE;
  const DeviceResult r = HidDevice::Open(link, opened, device::PROGRAMMER_VENDOR_ID, nullptr,
                                         device::PROGRAMMER_PRODUCT_ID, nullptr);
  if (r == DeviceResult::Busy) {
    // Another process runs an operation on it: a failure, not an absence.
    host.PostStatus(OpStatus::State(STATE_FAILED));
    return false;
  }
  if (!Ok(r)) {
    host.PostStatus(OpStatus::Link(LINK_ABSENT));
    for (const ops::ToneSpec& t : TONES_FAILURE) host.Tone(t.hz, t.ms);
    return false;
  }
  handle = opened;
  // Sent, so the host has dealt with the link before the caller goes on to use the handle.
  host.SendStatus(OpStatus::Link(LINK_PRESENT));
  return true;
}

// The hardware error code is tested before the range, so it cannot be taken for a chip or for an
// unknown code. The remaining codes count from 1 while types count from 0: code 4 is type 3, and
// 0, negative codes and those above CHIP_TYPE_COUNT are not recognised.
IdentClass ClassifyIdent(std::int8_t code) {
  if (code == device::IDENT_HARDWARE_ERROR) return IdentClass::HardwareError;
  if (code < 1 || code > device::CHIP_TYPE_COUNT) return IdentClass::NotRecognised;
  return IdentClass::Chip;
}

namespace {

// Connect, send the chip report for g_chipType, identify, classify, close:
// the one exchange the check and auto-select share. A failed transfer has
// posted (1,5), an absence (0,2) and its beeps.
struct Identification {
  enum class Kind { Absent, TransferFailed, HardwareError, NotRecognised, Chip } kind = Kind::Absent;
  int chipFound = -1;  // for Chip: the type, code - 1
};

Identification IdentifyChip(OpsHost& host) {
  Identification id;
  device::DeviceHandle handle = device::INVALID_DEVICE_HANDLE;
  // The kind is still Absent from its initialiser, which is what the callers see when the
  // connection fails.
  if (!ConnectProgrammer(host, handle)) return id;
  std::int8_t code = 0;
  // The chip report has to succeed before Identify is tried; if it fails, the second call is
  // skipped and both failures are reported alike.
  if (!Ok(Programmer::SelectChip(handle, g_chipType)) || !Ok(Programmer::Identify(handle, code))) {
    host.PostStatus(OpStatus::State(STATE_FAILED));
    id.kind = Identification::Kind::TransferFailed;
  } else {
    switch (ClassifyIdent(code)) {
      case IdentClass::HardwareError: id.kind = Identification::Kind::HardwareError; break;
      case IdentClass::NotRecognised: id.kind = Identification::Kind::NotRecognised; break;
      case IdentClass::Chip:
        id.kind = Identification::Kind::Chip;
        id.chipFound = code - 1;
        break;
    }
  }
  // Closed before the caller acts on the result, so an operation started after a passed check can
  // open the programmer again.
  HidDevice::Close(handle);
  return id;
}

}  // namespace

// Translates the identification into a verdict and posts nothing of its own for a hardware error,
// an unknown chip or a wrong one; the caller has to show those from the result. chipFound stays -1
// unless a chip was identified, and for a wrong chip it says which type is there.
CheckResult CheckChipDetailed(OpsHost& host) {
  using Kind = Identification::Kind;
  const Identification id = IdentifyChip(host);
  CheckResult result;
  result.chipFound = id.chipFound;
  switch (id.kind) {
    case Kind::Absent: result.verdict = CheckVerdict::Absent; break;
    case Kind::TransferFailed: result.verdict = CheckVerdict::TransferFailed; break;
    case Kind::HardwareError: result.verdict = CheckVerdict::HardwareError; break;
    case Kind::NotRecognised: result.verdict = CheckVerdict::NotRecognised; break;
    case Kind::Chip:
      // The comparison is with the host's selection, not with g_chipType, which served only for
      // the chip report.
      result.verdict =
          id.chipFound == host.GetChipSelection() ? CheckVerdict::Passed : CheckVerdict::WrongChip;
      break;
  }
  return result;
}

// Unlike the check, this posts a state for each verdict that IdentifyChip left unreported. No case
// returns early, so the commands turned off at the start are turned on again for every result.
AutoSelectResult AutoSelect(OpsHost& host) {
  using Kind = Identification::Kind;
  host.EnableDeviceCommands(false);
  const Identification id = IdentifyChip(host);
  AutoSelectResult result = AutoSelectResult::Absent;
  switch (id.kind) {
    case Kind::Absent: result = AutoSelectResult::Absent; break;
    case Kind::TransferFailed: result = AutoSelectResult::TransferFailed; break;
    case Kind::HardwareError:
      host.PostStatus(OpStatus::State(STATE_HARDWARE_ERROR));
      result = AutoSelectResult::HardwareError;
      break;
    case Kind::NotRecognised:
      host.PostStatus(OpStatus::State(STATE_NOT_RECOGNISED));
      result = AutoSelectResult::NotRecognised;
      break;
    case Kind::Chip:
      host.SetChipSelection(id.chipFound);
      // The type is taken from the selection the host now holds, not from chipFound, so the two
      // agree even if the host did not accept the new selection as given.
      host.SetChipType(static_cast<ChipType>(host.GetChipSelection() & 0xFF));
      host.PostStatus(OpStatus::State(STATE_SUCCESS));
      result = AutoSelectResult::Selected;
      break;
  }
  host.EnableDeviceCommands(true);
  return result;
}

// Takes copies of the globals, the chosen programmer and the image, so later changes in the front
// end do not reach a job that is running. Call it on the thread that writes g_chipType and
// g_chipCapacity.
WorkerJob MakeJob(OpsHost& host, OpKind kind) {
  WorkerJob job;
  job.kind = kind;
  job.chipType = g_chipType;
  job.capacity = g_chipCapacity;
  job.programmer = device::ChosenProgrammer();
  if (kind == OpKind::Write || kind == OpKind::Verify || kind == OpKind::WriteVerify) {
    job.image = host.CopyImage(job.capacity);
    // Makes the image exactly as long as the chip, since the block loops index it without a bounds
    // check. A 500-byte image for a 512-byte chip gains 12 bytes of 0xFF; a longer one is cut.
    job.image.resize(job.capacity, 0xFF);
  }
  return job;
}

namespace {

// The 16-byte block loop of reading and verifying: each block fetched goes
// to take(k, block), which may end the loop with a report of its own. Ends
// with Success unposted: the caller has its last word before the success.
template <class Take>
WorkerReport FetchBlocks(OpsHost& host, DeviceHandle handle, std::uint32_t capacity,
                         const std::stop_token& stop, Take take) {
  std::uint8_t block[device::READ_BLOCK_SIZE];
  const std::uint32_t blocks = capacity / device::READ_BLOCK_SIZE;
  for (std::uint32_t k = 0; k < blocks; ++k) {
    if (stop.stop_requested()) return Outcome(WorkerOutcome::Stopped);
    // No block number is passed: each call delivers the next 16 bytes, so the index k is right
    // only if the pass began at address 0 and no block was skipped.
    if (!Ok(Programmer::ReadBlock(handle, block))) {
      host.PostStatus(OpStatus::State(STATE_FAILED));
      return Outcome(WorkerOutcome::TransferFailed);
    }
    // Runs before the step is posted, so a block that ends the loop is not shown as finished.
    if (std::optional<WorkerReport> end = take(k, block)) return *end;
    host.PostStatus(OpStatus::Step(static_cast<int>(k), static_cast<int>(blocks)));
  }
  if (stop.stop_requested()) return Outcome(WorkerOutcome::Stopped);
  return Outcome(WorkerOutcome::Success);
}

// The whole chip into buffer (capacity bytes); Success unposted.
WorkerReport ReadChip(OpsHost& host, DeviceHandle handle, std::uint32_t capacity, const std::stop_token& stop,
                      std::vector<std::uint8_t>& buffer) {
  // The buffer must already hold capacity bytes, as memcpy does not grow it. The empty optional
  // tells FetchBlocks to carry on.
  return FetchBlocks(host, handle, capacity, stop, [&](std::uint32_t k, const std::uint8_t* block) {
    std::memcpy(buffer.data() + std::size_t(k) * device::READ_BLOCK_SIZE, block, device::READ_BLOCK_SIZE);
    return std::optional<WorkerReport>();
  });
}

WorkerReport Read(OpsHost& host, const device::ProgrammerLink& link, ChipType type,
                  std::uint32_t capacity, std::stop_token stop) {
  return RunFrame(host, link, STATE_READING, type, stop, [&](DeviceHandle handle) {
    // The chip is read into a local buffer and handed over only when complete, so a failed or
    // stopped read leaves the host's image untouched.
    std::vector<std::uint8_t> buffer(capacity);
    WorkerReport rep = ReadChip(host, handle, capacity, stop, buffer);
    if (rep.outcome == WorkerOutcome::Success) {
      host.ReplaceImage(std::move(buffer));
      host.PostStatus(OpStatus::State(STATE_SUCCESS));
    }
    return rep;
  });
}

// The rest of a differing verify's chip, block k + 1 on, without steps: the
// status shows the first difference's block as before. False when a block
// cannot be read or the run is stopped.
bool FetchRest(DeviceHandle handle, std::uint32_t capacity, std::uint32_t k, const std::stop_token& stop,
               std::vector<std::uint8_t>& chip) {
  const std::uint32_t blocks = capacity / device::READ_BLOCK_SIZE;
  // Continues the sequence that FetchBlocks began, so it must be called straight after block k was
  // read, with no other read or chip report in between.
  for (std::uint32_t j = k + 1; j < blocks; ++j) {
    if (stop.stop_requested()) return false;
    if (!Ok(Programmer::ReadBlock(handle, chip.data() + std::size_t(j) * device::READ_BLOCK_SIZE))) return false;
  }
  return true;
}

// Reads the chip and compares it with image (capacity bytes), posting (1,5)
// at the first difference; Success unposted, as FetchBlocks. With wholeChip
// it keeps every block and, past a difference, reads the rest and hands the
// chip back in the report.
WorkerReport CompareBlocks(OpsHost& host, DeviceHandle handle, std::uint32_t capacity,
                           const std::vector<std::uint8_t>& image, const std::stop_token& stop,
                           bool wholeChip = false) {
  // Stays empty unless the whole chip is wanted, and is then filled block by block so that the
  // part before a difference is already there.
  std::vector<std::uint8_t> chip(wholeChip ? capacity : 0);
  return FetchBlocks(host, handle, capacity, stop, [&](std::uint32_t k, const std::uint8_t* block) {
    const std::size_t base = std::size_t(k) * device::READ_BLOCK_SIZE;
    if (wholeChip) std::memcpy(chip.data() + base, block, device::READ_BLOCK_SIZE);
    for (std::size_t i = 0; i < device::READ_BLOCK_SIZE; ++i) {
      if (block[i] != image[base + i]) {
        WorkerReport differs = Outcome(WorkerOutcome::Difference);
        // The address counts from the start of the chip: a difference at byte 5 of block 2 lies at
        // 2 * 16 + 5 = 37. The image's byte comes first, the chip's second.
        differs.difference = VerifyDifference{static_cast<std::uint32_t>(base + i), image[base + i], block[i]};
        // The chip is handed back only if every remaining block was read, so the report does not
        // carry a half-filled copy. A stop or failed read during this leaves the outcome at
        // Difference.
        if (wholeChip && FetchRest(handle, capacity, k, stop, chip)) differs.chip = std::move(chip);
        // Posted after the rest has been read, so the failed state appears once the programmer is
        // no longer in use for this comparison.
        host.PostStatus(OpStatus::State(STATE_FAILED));
        return std::optional<WorkerReport>(differs);
      }
    }
    return std::optional<WorkerReport>();
  });
}

WorkerReport Verify(OpsHost& host, const device::ProgrammerLink& link, ChipType type,
                    std::uint32_t capacity, std::vector<std::uint8_t> image, std::stop_token stop,
                    bool wholeChip = false) {
  image.resize(capacity, 0xFF);
  return RunFrame(host, link, STATE_VERIFYING, type, stop, [&](DeviceHandle handle) {
    WorkerReport rep = CompareBlocks(host, handle, capacity, image, stop, wholeChip);
    if (rep.outcome == WorkerOutcome::Success) host.PostStatus(OpStatus::State(STATE_SUCCESS));
    return rep;
  });
}

WorkerReport Write(OpsHost& host, const device::ProgrammerLink& link, ChipType type,
                   std::uint32_t capacity, std::vector<std::uint8_t> image, std::stop_token stop) {
  image.resize(capacity, 0xFF);
  return RunFrame(host, link, STATE_WRITING, type, stop, [&](DeviceHandle handle) {
    return SendBlocks(host, handle, image, capacity, stop);
  });
}

WorkerReport Erase(OpsHost& host, const device::ProgrammerLink& link, ChipType type,
                   std::uint32_t capacity, std::stop_token stop) {
  return RunFrame(host, link, STATE_WRITING, type, stop, [&](DeviceHandle handle) {
    // Erasing is an ordinary write of 0xFF to every block, which is why it also shows the writing
    // state.
    const std::vector<std::uint8_t> blank(capacity, 0xFF);
    return SendBlocks(host, handle, blank, capacity, stop);
  });
}

// A chip whose write-protect pin is held acknowledges every block and keeps
// its old bytes: only reading them back shows that the write did not take.
WorkerReport WriteVerify(OpsHost& host, const device::ProgrammerLink& link, ChipType type,
                         std::uint32_t capacity, std::vector<std::uint8_t> image, std::stop_token stop,
                         bool wholeChip = false) {
  image.resize(capacity, 0xFF);
  return RunFrame(host, link, STATE_WRITING, type, stop, [&](DeviceHandle handle) {
    // The success is held back, because an acknowledged write is not yet a verified one and the
    // front end would otherwise see two verdicts.
    WorkerReport written = SendBlocks(host, handle, image, capacity, stop, false);
    if (written.outcome != WorkerOutcome::Success) return written;
    host.SendStatus(OpStatus::State(STATE_READING_BACK));
    // The programmer delivers bytes from address 0 after a chip report; what
    // it does after data reports sent is not promised, so a new one starts
    // the read-back.
    if (!Ok(Programmer::SelectChip(handle, type))) {
      host.PostStatus(OpStatus::State(STATE_FAILED));
      // The report keeps bytesDone from the write, so it still says that all blocks were
      // acknowledged; failedBlock is not set, as no block was refused.
      written.outcome = WorkerOutcome::TransferFailed;
      return written;
    }
    WorkerReport rep = CompareBlocks(host, handle, capacity, image, stop, wholeChip);
    // The comparison does not count bytes written, so the write's count is carried over, whatever
    // the read-back finds.
    rep.bytesDone = written.bytesDone;
    if (rep.outcome == WorkerOutcome::Success) host.PostStatus(OpStatus::State(STATE_SUCCESS));
    return rep;
  });
}

WorkerReport BlankCheck(OpsHost& host, const device::ProgrammerLink& link, ChipType type,
                        std::uint32_t capacity, std::stop_token stop) {
  return RunFrame(host, link, STATE_READING, type, stop, [&](DeviceHandle handle) {
    std::vector<std::uint8_t> buffer(capacity);
    WorkerReport rep = ReadChip(host, handle, capacity, stop, buffer);
    if (rep.outcome == WorkerOutcome::Success) {
      const bool blank = std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xFF; });
      // The contents go back for a blank chip and for one that is not. The outcome is Success in
      // both cases, meaning the check ran to its end; the verdict is in the posted state and in
      // these bytes.
      rep.chip = std::move(buffer);
      host.PostStatus(OpStatus::State(blank ? STATE_BLANK : STATE_NOT_BLANK));
    }
    return rep;
  });
}

}  // namespace

// This and the three functions after it look up the chosen programmer when they run, whereas
// RunJob uses the one stored in the job.
WorkerReport ReadThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                            std::stop_token stop) {
  return Read(host, device::ChosenProgrammer(), type, capacity, stop);
}

WorkerReport VerifyThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                              std::vector<std::uint8_t> image, std::stop_token stop) {
  return Verify(host, device::ChosenProgrammer(), type, capacity, std::move(image), stop);
}

WorkerReport WriteThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                             std::vector<std::uint8_t> image, std::stop_token stop) {
  return Write(host, device::ChosenProgrammer(), type, capacity, std::move(image), stop);
}

WorkerReport EraseThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                             std::stop_token stop) {
  return Erase(host, device::ChosenProgrammer(), type, capacity, stop);
}

// The job is const, so passing job.image by value gives the operation its own copy to resize.
WorkerReport RunJob(OpsHost& host, const WorkerJob& job, std::stop_token stop) {
  switch (job.kind) {
    case OpKind::Read: return Read(host, job.programmer, job.chipType, job.capacity, stop);
    case OpKind::Verify:
      return Verify(host, job.programmer, job.chipType, job.capacity, job.image, stop, job.wholeChip);
    case OpKind::Write: return Write(host, job.programmer, job.chipType, job.capacity, job.image, stop);
    case OpKind::Erase: return Erase(host, job.programmer, job.chipType, job.capacity, stop);
    case OpKind::WriteVerify:
      return WriteVerify(host, job.programmer, job.chipType, job.capacity, job.image, stop, job.wholeChip);
    case OpKind::BlankCheck: return BlankCheck(host, job.programmer, job.chipType, job.capacity, stop);
  }
  // Reached only when kind holds none of the values handled above; the programmer is then not
  // touched.
  return Outcome(WorkerOutcome::Stopped);
}

StartReport StartWorker(OpsHost& host, WorkerRunner& runner, OpKind kind,
                        std::function<void(const WorkerReport&)> onEnd, bool wholeChip) {
  StartReport report;
  // Tested before the chip check, which would otherwise open the programmer while a worker is
  // using it.
  if (runner.Running()) {
    report.result = StartResult::Busy;
    return report;
  }
  // Runs on the calling thread and returns before the job is made. Its result stays in the report
  // even when the start is refused, so the caller can say why.
  report.check = CheckChipDetailed(host);
  if (report.check.verdict != CheckVerdict::Passed) {
    report.result = StartResult::CheckRefused;
    return report;
  }
  // Turned off only after the check has passed, so the refusals above have nothing to undo.
  host.EnableDeviceCommands(false);
  // The worker keeps a plain pointer, so the host has to outlive the run.
  OpsHost* target = &host;
  WorkerJob job = MakeJob(host, kind);
  job.wholeChip = wholeChip;
  const bool started = runner.Start(
      [target, job = std::move(job), onEnd = std::move(onEnd)](std::stop_token stop) {
        const WorkerReport rep = RunJob(*target, job, stop);
        // For a run that was not stopped, RunFrame has already turned the commands back on by the
        // time onEnd is called. An empty onEnd is allowed.
        if (onEnd) onEnd(rep);
      });
  if (!started) {
    host.PostStatus(OpStatus::State(STATE_FAILED));
    // RunFrame did not run, so the commands have to be turned back on here.
    host.EnableDeviceCommands(true);
    report.result = StartResult::ThreadFailed;
    return report;
  }
  report.result = StartResult::Started;
  return report;
}

}  // namespace tavro::ops
