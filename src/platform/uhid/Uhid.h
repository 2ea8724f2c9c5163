// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kernel's userspace HID devices (Linux only): a HID device made and
// answered by a process through /dev/uhid, which the kernel's HID core and
// its hidraw driver then serve like any USB one. One open of /dev/uhid is
// one device; its events (start, open, a report fetched or sent...) are read
// from it and the replies written back, one struct uhid_event each.

#include <linux/uhid.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavro::platform::uhid {

// Where the events of one device come from and go to: /dev/uhid, or a
// test's fake.
class UhidChannel {
 public:
  virtual ~UhidChannel() = default;
  // Writes one whole event; false (errno set) when the kernel refuses it.
  virtual bool Send(const uhid_event& ev) = 0;
  // Reads one event, waiting for it; false on an error or the end.
  virtual bool Receive(uhid_event& ev) = 0;
  // A descriptor that polls readable when an event waits (-1 for none).
  virtual int PollFd() const = 0;
};

inline constexpr const char* kUhidPath = "/dev/uhid";

// Opens path (normally kUhidPath) for one device. Null on failure, with the
// open's errno in *err (ENOTTY: the path is not a character device).
std::unique_ptr<UhidChannel> OpenUhid(const std::string& path, int* err);

// The ids, strings and report descriptor of a device to make.
struct DeviceIdentity {
  std::uint16_t bus = 0;  // BUS_USB ... (linux/input.h)
  std::uint32_t vendor = 0;
  std::uint32_t product = 0;
  std::string name;  // at most 127 bytes
  std::string uniq;  // at most 63 bytes; tells this device's hidraw node apart
  const std::uint8_t* descriptor = nullptr;
  std::size_t descriptorLength = 0;  // at most HID_MAX_DESCRIPTOR_SIZE
};

// The UHID_CREATE2 event that makes it (longer texts are cut).
uhid_event CreateEvent(const DeviceIdentity& identity);

// The hidraw node (for example /dev/hidraw3) of the HID device whose uniq
// is given, as sysfs lists them under classDir (normally
// /sys/class/hidraw): the node named for the entry whose device/uevent
// holds HID_UNIQ=uniq, under devDir. Empty while there is none.
std::string FindHidrawByUniq(const std::string& uniq, const std::string& classDir = "/sys/class/hidraw",
                             const std::string& devDir = "/dev");

}  // namespace tavro::platform::uhid
