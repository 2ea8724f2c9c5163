// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programmer's four protocol steps over an open handle. None opens or
// closes the device; each returns Ok or Failed.

#include <cstdint>

#include "device/HidDevice.h"
#include "device/Protocol.h"

namespace tavro::device {

inline constexpr std::int8_t IDENT_HARDWARE_ERROR = 0;

namespace Programmer {

DeviceResult SelectChip(DeviceHandle handle, std::uint8_t chipType);
// code: the identification code as a signed byte.
DeviceResult Identify(DeviceHandle handle, std::int8_t& code);
// dest: 16 bytes, the answer's offsets 0 to 15.
DeviceResult ReadBlock(DeviceHandle handle, std::uint8_t* dest);
// block: 0 to 255; source: 64 bytes.
DeviceResult WriteBlock(DeviceHandle handle, std::uint8_t block, const std::uint8_t* source);

}  // namespace Programmer
}  // namespace tavro::device
