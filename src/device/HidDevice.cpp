// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/HidDevice.h"

#include <cstring>
#include <vector>

#include "device/DeviceChoice.h"
#include "device/HidBackend.h"

namespace tavro::device::HidDevice {
namespace {

// Fetches one device string into the 512-byte buffer and narrows it there.
// False when the device does not deliver it.
bool FetchNarrowString(platform::hid::HidPlatform& hid, platform::hid::HidHandle h, bool product,
                       std::uint8_t (&buffer)[DEVICE_STRING_BUFFER_BYTES]) {
  // Zeroed first: a backend that fills less than the buffer still leaves a
  // terminated string, never old bytes.
  std::memset(buffer, 0, sizeof buffer);
  char16_t units[DEVICE_STRING_BUFFER_BYTES / 2] = {};
  // The size passed is in bytes: 256 units of two bytes, 512 in all, which is also the size of
  // buffer.
  const bool ok = product ? hid.GetProductString(h, units, sizeof units)
                          : hid.GetManufacturerString(h, units, sizeof units);
  if (!ok) return false;
  // NarrowString has no bound of its own and stops only at a zero unit. A string filling all 256
  // units loses its last one here.
  units[DEVICE_STRING_BUFFER_BYTES / 2 - 1] = 0;  // always terminated
  std::memcpy(buffer, units, sizeof buffer);
  NarrowString(buffer);
  return true;
}

}  // namespace

DeviceResult Open(DeviceHandle& handle, unsigned vendorId, const char* manufacturer,
                  unsigned productId, const char* product) {
  return Open(ChosenProgrammer(), handle, vendorId, manufacturer, productId, product);
}

DeviceResult Open(const ProgrammerLink& link, DeviceHandle& handle, unsigned vendorId,
                  const char* manufacturer, unsigned productId, const char* product) {
  platform::hid::HidPlatform& hid = link.hid ? *link.hid : CurrentHidPlatform();
  DeviceResult pending = DeviceResult::NotFound;

  std::vector<platform::hid::HidInterfaceInfo> interfaces;
  // A failed enumeration gives the same result as an empty one.
  if (!hid.Enumerate(interfaces)) return DeviceResult::NotFound;

  const auto wantVendor = static_cast<std::uint16_t>(vendorId);
  const auto wantProduct = static_cast<std::uint16_t>(productId);
  // One string given without the other is ignored, and the ids alone decide.
  const bool compareStrings = manufacturer != nullptr && product != nullptr;
  std::uint8_t strings[DEVICE_STRING_BUFFER_BYTES];
  const std::string& chosen = link.path;
  bool busy = false;

  for (const platform::hid::HidInterfaceInfo& info : interfaces) {
    // The enumeration already names the ids on most platforms: an interface
    // that is plainly someone else's is not even opened.
    if (info.idsKnown && (info.vendorId != wantVendor || info.productId != wantProduct)) continue;
    // An exact comparison, so the chosen path must be spelled as the enumeration spells it.
    if (!chosen.empty() && info.path != chosen) continue;

    platform::hid::OpenFailure why = platform::hid::OpenFailure::None;
    const platform::hid::HidHandle h = hid.Open(info.path, &why);
    if (h == platform::hid::kInvalidHandle) {  // held exclusively, no access, gone
      // Busy counts only with known ids, because the filter above has then shown this to be the
      // wanted device. An interface without ids could be anybody's.
      busy = busy || (why == platform::hid::OpenFailure::Busy && info.idsKnown);
      continue;
    }

    std::uint16_t vid = 0, pid = 0;
    // Asked of the open device because the enumeration may not have known the ids. An interface
    // that cannot report them is passed over like a foreign one.
    if (!hid.GetAttributes(h, vid, pid) || vid != wantVendor || pid != wantProduct) {
      hid.Close(h);
      continue;
    }
    // Clears a Failed left by an earlier interface, so the last one opened with the right ids
    // decides between Failed and NotFound.
    pending = DeviceResult::NotFound;
    if (!compareStrings) {
      // The caller now owns the open interface and must Close it. The backend travels along, since
      // the id means something only to the backend that issued it.
      handle = DeviceHandle{&hid, h};
      return DeviceResult::Ok;
    }
    if (!FetchNarrowString(hid, h, false, strings)) {
      pending = DeviceResult::Failed;
      hid.Close(h);
      continue;
    }
    // Both strings share one buffer, so the manufacturer must be compared before the product is
    // fetched over it.
    if (std::strcmp(reinterpret_cast<const char*>(strings), manufacturer) != 0) {
      hid.Close(h);
      continue;
    }
    if (!FetchNarrowString(hid, h, true, strings)) {
      pending = DeviceResult::Failed;
      hid.Close(h);
      continue;
    }
    if (std::strcmp(reinterpret_cast<const char*>(strings), product) == 0) {
      handle = DeviceHandle{&hid, h};
      return DeviceResult::Ok;
    }
    hid.Close(h);
  }
  // Busy replaces only NotFound: one busy interface and one with other strings give Busy, while
  // one busy and one with unreadable strings give Failed.
  return pending == DeviceResult::NotFound && busy ? DeviceResult::Busy : pending;
}

void Close(DeviceHandle handle) {
  if (handle.hid == nullptr || handle.id == platform::hid::kInvalidHandle) return;
  handle.hid->Close(handle.id);
}

DeviceResult WriteReport(DeviceHandle handle, ReportKind kind, const std::uint8_t* buffer,
                         std::size_t length) {
  if (kind != ReportKind::Output && kind != ReportKind::Feature) return DeviceResult::Failed;
  if (handle.hid == nullptr || handle.id == platform::hid::kInvalidHandle || buffer == nullptr)
    return DeviceResult::Failed;
  platform::hid::HidPlatform& hid = *handle.hid;
  const bool ok = kind == ReportKind::Output ? hid.Write(handle.id, buffer, length)
                                             : hid.SetFeature(handle.id, buffer, length);
  return ok ? DeviceResult::Ok : DeviceResult::Failed;
}

DeviceResult ReadReport(DeviceHandle handle, ReportKind kind, std::uint8_t reportId,
                        std::uint8_t* buffer, std::size_t& length) {
  if (buffer == nullptr) return DeviceResult::Failed;
  // Stored before the remaining checks, so buffer needs room for at least one byte and its first
  // byte changes even when the call then fails.
  buffer[0] = reportId;
  if (kind != ReportKind::Input && kind != ReportKind::Feature) return DeviceResult::Failed;
  if (handle.hid == nullptr || handle.id == platform::hid::kInvalidHandle) return DeviceResult::Failed;
  platform::hid::HidPlatform& hid = *handle.hid;
  if (kind == ReportKind::Input) {
    std::size_t got = 0;
    if (!hid.Read(handle.id, buffer, length, got)) return DeviceResult::Failed;
    // The count never exceeds what the caller asked for: with length 8, a reported 10 becomes 8
    // and a reported 5 stays 5.
    length = got < length ? got : length;
    return DeviceResult::Ok;
  }
  return hid.GetFeature(handle.id, buffer, length) ? DeviceResult::Ok : DeviceResult::Failed;
}

void NarrowString(void* buffer) {
  // Unit i occupies bytes 2i and 2i+1 and yields byte i, so every write lands
  // at or before the unit just read: the conversion can run in place.
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  for (std::size_t i = 0;; ++i) {
    char16_t unit;
    // Copied rather than read through a char16_t pointer, because buffer may be a plain byte array
    // without that type's alignment.
    std::memcpy(&unit, bytes + 2 * i, sizeof unit);
    if (unit == 0) {
      bytes[i] = 0;
      return;
    }
    // Units 0x0041, 0x20AC, 0 become the bytes 0x41, '?', 0. A unit such as 0x00E9 stays the
    // single byte 0xE9, which is not UTF-8, and a surrogate pair gives two question marks.
    bytes[i] = unit < 256 ? static_cast<std::uint8_t>(unit) : static_cast<std::uint8_t>('?');
  }
}

}  // namespace tavro::device::HidDevice
