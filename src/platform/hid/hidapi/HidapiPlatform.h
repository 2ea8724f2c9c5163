// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HID backend over hidapi (hidraw on Linux; it builds on Windows and
// macOS too).

#include <cstddef>
#include <memory>

#include "platform/hid/HidPlatform.h"

namespace tavro::platform::hid {

std::unique_ptr<HidPlatform> MakeHidapiHidPlatform();

// Converts a device string as hidapi gives it (wchar_t: UTF-32 on Linux and
// macOS, UTF-16 on Windows) into zero-terminated UTF-16 units in buf
// (capacity in bytes), cutting it short where it does not fit. False when
// buf cannot even hold the terminator.
bool WideToUtf16(const wchar_t* text, char16_t* buf, std::size_t bytes);

}  // namespace tavro::platform::hid
