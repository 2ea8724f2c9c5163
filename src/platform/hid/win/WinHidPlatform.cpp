// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hid/win/WinHidPlatform.h"

#include "platform/DeviceLock.h"

#include "platform/win/WinApi.h"
// windows.h first: the setup and HID headers build on its types. This
// mingw-w64 hidsdi.h declares its functions without C linkage.
extern "C" {
#include <hidsdi.h>
}
#include <setupapi.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavro::platform::hid {
namespace {

// The detail record's fixed part: a DWORD and the first WCHAR, padded to the
// structure's alignment (8 bytes on 64-bit builds, 6 on 32-bit ones).
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == (sizeof(void*) == 8 ? 8 : 6));

std::string Narrow(const wchar_t* text) {
  if (text == nullptr || *text == 0) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(bytes - 1));  // without the terminator
  return out;
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                        static_cast<int>(text.size()), nullptr, 0);
  if (units <= 0) return {};
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      out.data(), units);
  return out;
}

// The HID services take ULONG/DWORD lengths.
DWORD ClampLength(std::size_t len) {
  return static_cast<DWORD>(std::min<std::size_t>(len, std::numeric_limits<DWORD>::max()));
}

class WinHidPlatform final : public HidPlatform {
 public:
  ~WinHidPlatform() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [id, handle] : m_handles) CloseHandle(handle);
    m_handles.clear();
  }

  bool Enumerate(std::vector<HidInterfaceInfo>& out) override {
    out.clear();
    GUID hidGuid;
    HidD_GetHidGuid(&hidGuid);
    HDEVINFO list = SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr,
                                         DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE) return false;

    // DWORD-aligned storage for the variable-length detail record.
    std::vector<DWORD> detailStorage;
    for (DWORD index = 0;; ++index) {
      SP_DEVICE_INTERFACE_DATA iface;
      std::memset(&iface, 0, sizeof iface);
      iface.cbSize = sizeof iface;
      if (!SetupDiEnumDeviceInterfaces(list, nullptr, &hidGuid, index, &iface)) break;

      DWORD required = 0;
      SetupDiGetDeviceInterfaceDetailW(list, &iface, nullptr, 0, &required, nullptr);
      if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
      detailStorage.assign((required + sizeof(DWORD) - 1) / sizeof(DWORD) + 1, 0);
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(detailStorage.data());
      // The fixed part of the record as this build lays it out (8 bytes on
      // 64-bit, 6 on 32-bit), not a constant from one pointer width.
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
      if (!SetupDiGetDeviceInterfaceDetailW(list, &iface, detail, required, nullptr, nullptr)) {
        continue;
      }
      HidInterfaceInfo info;
      info.path = Narrow(detail->DevicePath);
      if (info.path.empty()) continue;
      info.idsKnown = false;  // only the open interface tells its ids
      out.push_back(std::move(info));
    }
    SetupDiDestroyDeviceInfoList(list);
    return true;
  }

  HidHandle Open(const std::string& path, OpenFailure* why) override {
    if (why) *why = OpenFailure::None;
    const std::wstring wide = Widen(path);
    if (wide.empty()) {
      if (why) *why = OpenFailure::Gone;
      return kInvalidHandle;
    }
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (why) *why = OpenFailureFromWinError(GetLastError());
      return kInvalidHandle;
    }
    // Another Tavro process running an operation holds the path's lock.
    DeviceLockGrant grant = AcquireDeviceLock(path);
    if (grant.result == LockResult::Busy) {
      CloseHandle(handle);
      if (why) *why = OpenFailure::Busy;
      return kInvalidHandle;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const HidHandle id = m_nextId++;
    m_handles.emplace(id, handle);
    if (grant.token) m_locks.emplace(id, std::move(grant.token));
    return id;
  }

  void Close(HidHandle h) override {
    HANDLE handle = INVALID_HANDLE_VALUE;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      auto it = m_handles.find(h);
      if (it == m_handles.end()) return;
      handle = it->second;
      m_handles.erase(it);
      m_locks.erase(h);
    }
    CloseHandle(handle);
  }

  bool GetAttributes(HidHandle h, std::uint16_t& vendorId, std::uint16_t& productId) override {
    HANDLE handle = Lookup(h);
    if (handle == INVALID_HANDLE_VALUE) return false;
    HIDD_ATTRIBUTES attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.Size = sizeof attributes;
    if (!HidD_GetAttributes(handle, &attributes)) return false;
    vendorId = attributes.VendorID;
    productId = attributes.ProductID;
    return true;
  }

  bool GetManufacturerString(HidHandle h, char16_t* buf, std::size_t bytes) override {
    return GetString(h, buf, bytes, false);
  }

  bool GetProductString(HidHandle h, char16_t* buf, std::size_t bytes) override {
    return GetString(h, buf, bytes, true);
  }

  bool SetFeature(HidHandle h, const std::uint8_t* data, std::size_t len) override {
    HANDLE handle = Lookup(h);
    if (handle == INVALID_HANDLE_VALUE || data == nullptr || len == 0) return false;
    // The service takes a non-const buffer but does not write to it.
    return HidD_SetFeature(handle, const_cast<std::uint8_t*>(data), ClampLength(len)) != FALSE;
  }

  bool GetFeature(HidHandle h, std::uint8_t* data, std::size_t len) override {
    HANDLE handle = Lookup(h);
    if (handle == INVALID_HANDLE_VALUE || data == nullptr || len == 0) return false;
    return HidD_GetFeature(handle, data, ClampLength(len)) != FALSE;
  }

  bool Read(HidHandle h, std::uint8_t* data, std::size_t len, std::size_t& got) override {
    got = 0;
    HANDLE handle = Lookup(h);
    if (handle == INVALID_HANDLE_VALUE || data == nullptr) return false;
    DWORD count = 0;
    // Opened without FILE_FLAG_OVERLAPPED: waits for the next input report.
    if (!ReadFile(handle, data, ClampLength(len), &count, nullptr)) return false;
    got = count;
    return true;
  }

  bool Write(HidHandle h, const std::uint8_t* data, std::size_t len) override {
    HANDLE handle = Lookup(h);
    if (handle == INVALID_HANDLE_VALUE || data == nullptr) return false;
    DWORD count = 0;
    return WriteFile(handle, data, ClampLength(len), &count, nullptr) != FALSE;
  }

 private:
  // A number this backend never handed out (or already closed) names no
  // handle: nothing is done with it.
  HANDLE Lookup(HidHandle h) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(h);
    return it == m_handles.end() ? INVALID_HANDLE_VALUE : it->second;
  }

  bool GetString(HidHandle h, char16_t* buf, std::size_t bytes, bool product) {
    HANDLE handle = Lookup(h);
    const std::size_t units = bytes / sizeof(char16_t);
    if (handle == INVALID_HANDLE_VALUE || buf == nullptr || units == 0) return false;
    std::memset(buf, 0, units * sizeof(char16_t));
    // The string services fail outright on buffers above 4095 units.
    const ULONG length = ClampLength(std::min<std::size_t>(units, 0xFFF) * sizeof(char16_t));
    const BOOLEAN ok = product ? HidD_GetProductString(handle, buf, length)
                               : HidD_GetManufacturerString(handle, buf, length);
    // The service leaves no terminator when the string fills the buffer.
    buf[units - 1] = 0;
    return ok != FALSE;
  }

  std::mutex m_mutex;
  std::map<HidHandle, HANDLE> m_handles;
  std::map<HidHandle, std::shared_ptr<void>> m_locks;  // the paths' advisory locks
  HidHandle m_nextId = 1;
};

}  // namespace

OpenFailure OpenFailureFromWinError(std::uint32_t error) {
  switch (error) {
    case ERROR_SUCCESS:
      return OpenFailure::None;
    case ERROR_ACCESS_DENIED:
      return OpenFailure::PermissionDenied;
    case ERROR_SHARING_VIOLATION:
      return OpenFailure::Busy;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
      return OpenFailure::Gone;
    default:
      return OpenFailure::Other;
  }
}

std::unique_ptr<HidPlatform> MakeWindowsHidPlatform() { return std::make_unique<WinHidPlatform>(); }

std::unique_ptr<HidPlatform> MakeNativeHidPlatform() { return MakeWindowsHidPlatform(); }

std::optional<std::vector<std::string>> RawHidNodes() { return std::nullopt; }

}  // namespace tavro::platform::hid
