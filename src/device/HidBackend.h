// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Chooses the process's HID backend once. The default is the native one
// (hidapi, or the Windows HID services on Windows); --simulate=SIM or
// TAVRO_SIMULATE=SIM selects the simulated programmer instead.

#include <memory>
#include <string>

#include "platform/hid/HidPlatform.h"

namespace tavro::device {

// The programmer's side of the HID services, in their own terms.
using platform::hid::HidHandle;
using platform::hid::HidInterfaceInfo;
using platform::hid::HidPlatform;
using platform::hid::kInvalidHandle;
using platform::hid::OpenFailure;

// The backend in use; created on first use as the native backend unless one
// was installed before.
HidPlatform& CurrentHidPlatform();

// Installs a backend for the rest of the process (or until replaced, which
// only tests do). Returns the previous one.
std::unique_ptr<platform::hid::HidPlatform> InstallHidPlatform(std::unique_ptr<platform::hid::HidPlatform> platform);

// The native backend of this build.
std::unique_ptr<platform::hid::HidPlatform> MakeNativeHidPlatform();

// Applies a --simulate value (or, when simulate is empty, TAVRO_SIMULATE).
// Returns false with a message naming the bad part when SIM is malformed.
bool SelectHidBackend(const std::string& simulate, std::string& error);

}  // namespace tavro::device
