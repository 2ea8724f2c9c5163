// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding and opening the programmer, and moving one report. Stateless free
// functions over the process's HID backend: every caller opens the device
// for one exchange and closes the handle again.

#include <cstddef>
#include <cstdint>

#include "device/Protocol.h"
#include "platform/hid/HidPlatform.h"

namespace tavro::device {

using DeviceHandle = platform::hid::HidHandle;
inline constexpr DeviceHandle INVALID_DEVICE_HANDLE = platform::hid::kInvalidHandle;

// Busy: the programmer is there but another process runs an operation on it
// (its advisory lock is held); callers that test only for Ok see a failure.
enum class DeviceResult : int { Ok = 0, NotFound = 2, Failed = 5, Busy = 16 };

enum class ReportKind : int { Input = 1, Output = 2, Feature = 3 };

inline constexpr std::size_t DEVICE_STRING_BUFFER_BYTES = 512;

namespace HidDevice {

// Finds the first interface with the given ids (and strings, when both are
// non-null) and opens it; with a chosen path (DeviceChoice.h) only that
// interface. handle is untouched unless the result is Ok. Busy when the only
// matching interfaces are held by another process.
DeviceResult Open(DeviceHandle& handle, unsigned vendorId, const char* manufacturer,
                  unsigned productId, const char* product);

// Releases a handle from Open(); an invalid handle is ignored.
void Close(DeviceHandle handle);

DeviceResult WriteReport(DeviceHandle handle, ReportKind kind, const std::uint8_t* buffer,
                         std::size_t length);

// Stores reportId in buffer[0], then fetches one report of length bytes.
// For Input the length becomes the count read; for Feature it stays.
DeviceResult ReadReport(DeviceHandle handle, ReportKind kind, std::uint8_t reportId,
                        std::uint8_t* buffer, std::size_t& length);

// Narrows the zero-terminated UTF-16 string at the start of buffer in place:
// units below 256 keep their value, others become '?'; a zero byte ends it.
void NarrowString(void* buffer);

}  // namespace HidDevice
}  // namespace tavro::device
