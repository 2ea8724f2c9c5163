// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A HID backend that passes every call to another one and writes each
// feature transfer (direction, report id, length, first bytes, result) as one
// line to a stream: `tavro-cli -v`, for diagnosing a programmer.

#include <cstdio>
#include <memory>

#include "platform/hid/HidPlatform.h"

namespace tavro::device {

std::unique_ptr<platform::hid::HidPlatform> MakeTransferLog(
    std::unique_ptr<platform::hid::HidPlatform> inner, std::FILE* out);

// Wraps the process's backend (the native one when none is installed yet).
void LogTransfersTo(std::FILE* out);

}  // namespace tavro::device
