// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HID services the device layer needs, and nothing more: enumerate the
// present HID interfaces in a stable order, open one for reading and writing
// with sharing, read its ids and strings, move one report, close it.
// Backends: hidapi (Linux, macOS), the Windows HID services, the simulated
// programmer. One backend is chosen per process (HidBackend.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavro::platform::hid {

// An open interface. Backends hand out small positive numbers; kInvalidHandle
// is the platform's invalid-handle value.
using HidHandle = std::intptr_t;
inline constexpr HidHandle kInvalidHandle = -1;

// Why an interface could not be opened (for diagnostics only: the find loop
// skips such interfaces silently).
enum class OpenFailure { None, PermissionDenied, Busy, Gone, Other };

struct HidInterfaceInfo {
  std::string path;          // what Open() takes
  bool idsKnown = false;     // true when the enumeration itself reported the ids
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

class HidPlatform {
 public:
  virtual ~HidPlatform() = default;

  // The present HID interfaces, in a stable order. False when the list
  // cannot be obtained at all.
  virtual bool Enumerate(std::vector<HidInterfaceInfo>& out) = 0;

  // Opens for reading and writing, shared. kInvalidHandle on failure, with
  // the reason in *why when given.
  virtual HidHandle Open(const std::string& path, OpenFailure* why = nullptr) = 0;
  virtual void Close(HidHandle h) = 0;

  virtual bool GetAttributes(HidHandle h, std::uint16_t& vendorId, std::uint16_t& productId) = 0;
  // Zero-terminated UTF-16 string into buf (capacity in bytes, as the
  // Windows services take it).
  virtual bool GetManufacturerString(HidHandle h, char16_t* buf, std::size_t bytes) = 0;
  virtual bool GetProductString(HidHandle h, char16_t* buf, std::size_t bytes) = 0;

  // Byte 0 of every buffer is the report id; lengths count it.
  virtual bool SetFeature(HidHandle h, const std::uint8_t* data, std::size_t len) = 0;
  virtual bool GetFeature(HidHandle h, std::uint8_t* data, std::size_t len) = 0;
  virtual bool Read(HidHandle h, std::uint8_t* data, std::size_t len, std::size_t& got) = 0;
  virtual bool Write(HidHandle h, const std::uint8_t* data, std::size_t len) = 0;
};

// The target system's own backend (hidapi, or Windows' HID services): each
// backend's file defines it, and the build compiles the one of its system.
std::unique_ptr<HidPlatform> MakeNativeHidPlatform();

// The kernel's raw HID nodes (/dev/hidraw* on Linux), sorted, to explain a
// programmer that was not found; nullopt on a system that has none (the
// native backend's file says which).
std::optional<std::vector<std::string>> RawHidNodes();

}  // namespace tavro::platform::hid
