// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HID backend over the Windows HID and device-setup services. The default
// backend of Windows builds (hidapi is not used there).

#include <cstdint>
#include <memory>

#include "platform/hid/HidPlatform.h"

namespace tavro::platform::hid {

std::unique_ptr<HidPlatform> MakeWindowsHidPlatform();

// Why CreateFile refused an interface, from its GetLastError code.
OpenFailure OpenFailureFromWinError(std::uint32_t error);

}  // namespace tavro::platform::hid
