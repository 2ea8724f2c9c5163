// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/Operations.h"

#include <utility>

#include "device/Programmer.h"
#include "ops/OpStatus.h"

namespace tavro::ops {

using device::DeviceHandle;
using device::DeviceResult;
namespace HidDevice = device::HidDevice;
namespace Programmer = device::Programmer;
namespace {

bool Ok(device::DeviceResult r) { return r == DeviceResult::Ok; }

WorkerReport Outcome(WorkerOutcome o) {
  WorkerReport r;
  r.outcome = o;
  return r;
}

// The beginning and end every worker shares; loop is its own part, run with
// the programmer open and the chip report sent.
template <class Loop>
WorkerReport RunFrame(OpsHost& host, OpState state, ChipType type, std::stop_token stop, Loop loop) {
  if (stop.stop_requested()) return Outcome(WorkerOutcome::Stopped);
  WorkerReport rep;
  device::DeviceHandle handle = device::INVALID_DEVICE_HANDLE;
  if (!ConnectProgrammer(host, handle)) {
    rep.outcome = WorkerOutcome::Absent;
  } else if (stop.stop_requested()) {
    rep.outcome = WorkerOutcome::Stopped;
  } else {
    host.SendStatus(OpStatus::State(state));
    if (stop.stop_requested()) {
      rep.outcome = WorkerOutcome::Stopped;
    } else if (!Ok(Programmer::SelectChip(handle, type))) {
      host.PostStatus(OpStatus::State(STATE_FAILED));
      rep.outcome = WorkerOutcome::TransferFailed;
    } else {
      rep = loop(handle);
    }
  }
  HidDevice::Close(handle);
  if (rep.outcome != WorkerOutcome::Stopped) host.EnableDeviceCommands(true);
  return rep;
}

// The 64-byte block loop of writing and erasing.
WorkerReport SendBlocks(OpsHost& host, DeviceHandle handle, const std::vector<std::uint8_t>& data,
                        std::uint32_t capacity, const std::stop_token& stop) {
  const std::uint32_t blocks = capacity / device::WRITE_BLOCK_SIZE;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    if (stop.stop_requested()) return Outcome(WorkerOutcome::Stopped);
    if (!Ok(Programmer::WriteBlock(handle, static_cast<std::uint8_t>(b),
                                   data.data() + std::size_t(b) * device::WRITE_BLOCK_SIZE))) {
      host.PostStatus(OpStatus::State(STATE_FAILED));
      return Outcome(WorkerOutcome::TransferFailed);
    }
    host.PostStatus(OpStatus::Step(static_cast<int>(b), static_cast<int>(blocks)));
  }
  if (stop.stop_requested()) return Outcome(WorkerOutcome::Stopped);
  host.PostStatus(OpStatus::State(STATE_SUCCESS));
  return Outcome(WorkerOutcome::Success);
}

}  // namespace

bool ConnectProgrammer(OpsHost& host, DeviceHandle& handle) {
  device::DeviceHandle opened = device::INVALID_DEVICE_HANDLE;
  const DeviceResult r =
      HidDevice::Open(opened, device::PROGRAMMER_VENDOR_ID, nullptr, device::PROGRAMMER_PRODUCT_ID, nullptr);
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
  host.SendStatus(OpStatus::Link(LINK_PRESENT));
  return true;
}

IdentClass ClassifyIdent(std::int8_t code) {
  if (code == device::IDENT_HARDWARE_ERROR) return IdentClass::HardwareError;
  if (code < 1 || code > device::CHIP_TYPE_COUNT) return IdentClass::NotRecognised;
  return IdentClass::Chip;
}

CheckResult CheckChipDetailed(OpsHost& host) {
  CheckResult result;
  device::DeviceHandle handle = device::INVALID_DEVICE_HANDLE;
  if (!ConnectProgrammer(host, handle)) {
    result.verdict = CheckVerdict::Absent;
    return result;
  }
  std::int8_t code = 0;
  if (!Ok(Programmer::SelectChip(handle, g_chipType)) || !Ok(Programmer::Identify(handle, code))) {
    host.PostStatus(OpStatus::State(STATE_FAILED));
    result.verdict = CheckVerdict::TransferFailed;
  } else {
    switch (ClassifyIdent(code)) {
      case IdentClass::HardwareError:
        result.verdict = CheckVerdict::HardwareError;
        break;
      case IdentClass::NotRecognised:
        result.verdict = CheckVerdict::NotRecognised;
        break;
      case IdentClass::Chip:
        result.chipFound = code - 1;
        if (result.chipFound == host.GetChipSelection()) {
          result.verdict = CheckVerdict::Passed;
        } else {
          result.verdict = CheckVerdict::WrongChip;
        }
        break;
    }
  }
  HidDevice::Close(handle);
  return result;
}

AutoSelectResult AutoSelect(OpsHost& host) {
  host.EnableDeviceCommands(false);
  AutoSelectResult result = AutoSelectResult::Absent;
  device::DeviceHandle handle = device::INVALID_DEVICE_HANDLE;
  if (ConnectProgrammer(host, handle)) {
    std::int8_t code = 0;
    if (!Ok(Programmer::SelectChip(handle, g_chipType)) ||
        !Ok(Programmer::Identify(handle, code))) {
      host.PostStatus(OpStatus::State(STATE_FAILED));
      result = AutoSelectResult::TransferFailed;
    } else {
      switch (ClassifyIdent(code)) {
        case IdentClass::HardwareError:
          host.PostStatus(OpStatus::State(STATE_HARDWARE_ERROR));
          result = AutoSelectResult::HardwareError;
          break;
        case IdentClass::NotRecognised:
          host.PostStatus(OpStatus::State(STATE_NOT_RECOGNISED));
          result = AutoSelectResult::NotRecognised;
          break;
        case IdentClass::Chip:
          host.SetChipSelection(code - 1);
          host.SetChipType(static_cast<ChipType>(host.GetChipSelection() & 0xFF));
          host.PostStatus(OpStatus::State(STATE_SUCCESS));
          result = AutoSelectResult::Selected;
          break;
      }
    }
  }
  HidDevice::Close(handle);
  host.EnableDeviceCommands(true);
  return result;
}

WorkerJob MakeJob(OpsHost& host, OpKind kind) {
  WorkerJob job;
  job.kind = kind;
  job.chipType = g_chipType;
  job.capacity = g_chipCapacity;
  if (kind == OpKind::Write || kind == OpKind::Verify) {
    job.image = host.CopyImage(job.capacity);
    job.image.resize(job.capacity, 0xFF);
  }
  return job;
}

WorkerReport ReadThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                            std::stop_token stop) {
  return RunFrame(host, STATE_READING, type, stop, [&](DeviceHandle handle) {
    std::vector<std::uint8_t> buffer(capacity);
    const std::uint32_t blocks = capacity / device::READ_BLOCK_SIZE;
    for (std::uint32_t k = 0; k < blocks; ++k) {
      if (stop.stop_requested()) return Outcome(WorkerOutcome::Stopped);
      if (!Ok(Programmer::ReadBlock(handle, buffer.data() + std::size_t(k) * device::READ_BLOCK_SIZE))) {
        host.PostStatus(OpStatus::State(STATE_FAILED));
        return Outcome(WorkerOutcome::TransferFailed);
      }
      host.PostStatus(OpStatus::Step(static_cast<int>(k), static_cast<int>(blocks)));
    }
    if (stop.stop_requested()) return Outcome(WorkerOutcome::Stopped);
    host.ReplaceImage(std::move(buffer));
    host.PostStatus(OpStatus::State(STATE_SUCCESS));
    return Outcome(WorkerOutcome::Success);
  });
}

WorkerReport VerifyThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                              std::vector<std::uint8_t> image, std::stop_token stop) {
  image.resize(capacity, 0xFF);
  return RunFrame(host, STATE_VERIFYING, type, stop, [&](DeviceHandle handle) {
    std::uint8_t block[device::READ_BLOCK_SIZE];
    const std::uint32_t blocks = capacity / device::READ_BLOCK_SIZE;
    for (std::uint32_t k = 0; k < blocks; ++k) {
      if (stop.stop_requested()) return Outcome(WorkerOutcome::Stopped);
      if (!Ok(Programmer::ReadBlock(handle, block))) {
        host.PostStatus(OpStatus::State(STATE_FAILED));
        return Outcome(WorkerOutcome::TransferFailed);
      }
      const std::size_t base = std::size_t(k) * device::READ_BLOCK_SIZE;
      for (std::size_t i = 0; i < device::READ_BLOCK_SIZE; ++i) {
        if (block[i] != image[base + i]) {
          WorkerReport rep = Outcome(WorkerOutcome::Difference);
          rep.difference = VerifyDifference{static_cast<std::uint32_t>(base + i), image[base + i],
                                            block[i]};
          host.PostStatus(OpStatus::State(STATE_FAILED));
          return rep;
        }
      }
      host.PostStatus(OpStatus::Step(static_cast<int>(k), static_cast<int>(blocks)));
    }
    if (stop.stop_requested()) return Outcome(WorkerOutcome::Stopped);
    host.PostStatus(OpStatus::State(STATE_SUCCESS));
    return Outcome(WorkerOutcome::Success);
  });
}

WorkerReport WriteThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                             std::vector<std::uint8_t> image, std::stop_token stop) {
  image.resize(capacity, 0xFF);
  return RunFrame(host, STATE_WRITING, type, stop, [&](DeviceHandle handle) {
    return SendBlocks(host, handle, image, capacity, stop);
  });
}

WorkerReport EraseThreadProc(OpsHost& host, ChipType type, std::uint32_t capacity,
                             std::stop_token stop) {
  return RunFrame(host, STATE_WRITING, type, stop, [&](DeviceHandle handle) {
    const std::vector<std::uint8_t> blank(capacity, 0xFF);
    return SendBlocks(host, handle, blank, capacity, stop);
  });
}

WorkerReport RunJob(OpsHost& host, const WorkerJob& job, std::stop_token stop) {
  switch (job.kind) {
    case OpKind::Read: return ReadThreadProc(host, job.chipType, job.capacity, stop);
    case OpKind::Verify: return VerifyThreadProc(host, job.chipType, job.capacity, job.image, stop);
    case OpKind::Write: return WriteThreadProc(host, job.chipType, job.capacity, job.image, stop);
    case OpKind::Erase: return EraseThreadProc(host, job.chipType, job.capacity, stop);
  }
  return Outcome(WorkerOutcome::Stopped);
}

StartReport StartWorker(OpsHost& host, WorkerRunner& runner, OpKind kind,
                        std::function<void(const WorkerReport&)> onEnd) {
  StartReport report;
  if (runner.Running()) {
    report.result = StartResult::Busy;
    return report;
  }
  report.check = CheckChipDetailed(host);
  if (report.check.verdict != CheckVerdict::Passed) {
    report.result = StartResult::CheckRefused;
    return report;
  }
  host.EnableDeviceCommands(false);
  OpsHost* target = &host;
  const bool started = runner.Start(
      [target, job = MakeJob(host, kind), onEnd = std::move(onEnd)](std::stop_token stop) {
        const WorkerReport rep = RunJob(*target, job, stop);
        if (onEnd) onEnd(rep);
      });
  if (!started) {
    host.PostStatus(OpStatus::State(STATE_FAILED));
    host.EnableDeviceCommands(true);
    report.result = StartResult::ThreadFailed;
    return report;
  }
  report.result = StartResult::Started;
  return report;
}

}  // namespace tavro::ops
