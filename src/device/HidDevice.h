// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding and opening the programmer, and moving one report. Stateless free
// functions: every caller opens the device for one exchange and closes the
// handle again. Which backend and which interface are the caller's values
// (ProgrammerLink); the overloads without one use the process's choice.

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/Protocol.h"
#include "platform/hid/HidPlatform.h"

namespace tavro::device {

// A programmer as one operation reaches it: the HID backend it sits behind
// and, when several are plugged in, the one interface path to use (empty:
// the first programmer found). An operation takes it by value when it
// starts, so two operations may talk to two programmers at once.
struct ProgrammerLink {
  platform::hid::HidPlatform* hid = nullptr;  // null: the process's backend
  std::string path;
};

// An open interface and the backend it was opened through, which every
// later transfer and the close go to.
struct DeviceHandle {
  platform::hid::HidPlatform* hid = nullptr;
  platform::hid::HidHandle id = platform::hid::kInvalidHandle;
  friend bool operator==(const DeviceHandle&, const DeviceHandle&) = default;
};
inline constexpr DeviceHandle INVALID_DEVICE_HANDLE{};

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
DeviceResult Open(const ProgrammerLink& link, DeviceHandle& handle, unsigned vendorId,
                  const char* manufacturer, unsigned productId, const char* product);
// The same through the process's backend and chosen path (ChosenProgrammer()).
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
