#pragma once
// The HID backend over hidapi (hidraw on Linux; it builds on Windows and
// macOS too).

#include <memory>

#include "platform/hid/HidPlatform.h"

namespace tavro::hid {

std::unique_ptr<HidPlatform> MakeHidapiHidPlatform();

}  // namespace tavro::hid
