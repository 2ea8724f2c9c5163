// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Programmer.h"

#include <cstring>

namespace tavro::device::Programmer {

// Every report buffer starts zeroed, so bytes the protocol leaves unused are
// never stale memory and a short answer never passes old bytes off as data.

DeviceResult SelectChip(DeviceHandle handle, std::uint8_t chipType) {
  std::uint8_t report[CHIP_REPORT_LENGTH] = {};
  report[0] = REPORT_ID_CHIP;
  report[1] = chipType;
  return HidDevice::WriteReport(handle, ReportKind::Feature, report, sizeof report);
}

DeviceResult Identify(DeviceHandle handle, std::int8_t& code) {
  std::uint8_t report[IDENTIFY_REPLY_LENGTH] = {};
  std::size_t length = sizeof report;
  const DeviceResult r =
      HidDevice::ReadReport(handle, ReportKind::Feature, REPORT_ID_CHIP, report, length);
  if (r != DeviceResult::Ok) return r;
  // Byte 0 of the answer is the code itself (it overwrites the id of the
  // request), and the code is signed: 0x80 and above are negative.
  code = static_cast<std::int8_t>(report[0]);
  return DeviceResult::Ok;
}

DeviceResult ReadBlock(DeviceHandle handle, std::uint8_t* dest) {
  std::uint8_t report[DATA_REPORT_LENGTH] = {};
  std::size_t length = sizeof report;
  const DeviceResult r =
      HidDevice::ReadReport(handle, ReportKind::Feature, REPORT_ID_DATA, report, length);
  if (r != DeviceResult::Ok) return r;
  // The answer's first 16 bytes are chip memory, byte 0 included.
  std::memcpy(dest, report, READ_BLOCK_SIZE);
  return DeviceResult::Ok;
}

DeviceResult WriteBlock(DeviceHandle handle, std::uint8_t block, const std::uint8_t* source) {
  std::uint8_t report[DATA_REPORT_LENGTH] = {};
  report[0] = REPORT_ID_DATA;
  report[1] = block;
  std::memcpy(report + WRITE_DATA_OFFSET, source, WRITE_BLOCK_SIZE);
  return HidDevice::WriteReport(handle, ReportKind::Feature, report, sizeof report);
}

}  // namespace tavro::device::Programmer
