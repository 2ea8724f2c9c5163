// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hid/hidapi/HidapiPlatform.h"

#include <hidapi.h>

#include "platform/DeviceLock.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace tavro::platform::hid {
namespace {

#if defined(HID_API_VERSION) && HID_API_VERSION >= HID_API_MAKE_VERSION(0, 13, 0)
#define TAVRO_HIDAPI_HAS_DEVICE_INFO 1
#endif

// hidapi's library state is process-wide: initialised once for all
// backend instances, released with the last of them.
std::mutex g_libraryMutex;
int g_libraryUsers = 0;
bool g_libraryReady = false;

bool AcquireLibrary() {
  std::lock_guard<std::mutex> lock(g_libraryMutex);
  if (!g_libraryReady) g_libraryReady = hid_init() == 0;
  if (g_libraryReady) ++g_libraryUsers;
  return g_libraryReady;
}

void ReleaseLibrary() {
  std::lock_guard<std::mutex> lock(g_libraryMutex);
  if (--g_libraryUsers == 0 && g_libraryReady) {
    hid_exit();
    g_libraryReady = false;
  }
}

class HidapiPlatform final : public HidPlatform {
 public:
  ~HidapiPlatform() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [h, dev] : m_devices) hid_close(dev.device);
    m_devices.clear();
    if (m_initialised) ReleaseLibrary();
  }

  bool Enumerate(std::vector<HidInterfaceInfo>& out) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    out.clear();
    if (!InitLocked()) return false;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
      if (d->path == nullptr) continue;
      HidInterfaceInfo info;
      info.path = d->path;
      info.idsKnown = true;
      info.vendorId = d->vendor_id;
      info.productId = d->product_id;
      out.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    // The system's own order may change between calls; by path it is stable.
    std::sort(out.begin(), out.end(),
              [](const HidInterfaceInfo& a, const HidInterfaceInfo& b) { return a.path < b.path; });
    // One entry per path (hidapi lists an interface once per top-level usage
    // on some systems).
    out.erase(std::unique(out.begin(), out.end(),
                          [](const HidInterfaceInfo& a, const HidInterfaceInfo& b) {
                            return a.path == b.path;
                          }),
              out.end());
    return true;
  }

  HidHandle Open(const std::string& path, OpenFailure* why) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (why) *why = OpenFailure::None;
    if (!InitLocked()) {
      if (why) *why = OpenFailure::Other;
      return kInvalidHandle;
    }
    errno = 0;
    hid_device* dev = hid_open_path(path.c_str());
    if (dev == nullptr) {
      if (why) *why = ClassifyErrno(errno);
      return kInvalidHandle;
    }
    Device entry{dev, 0, 0, false, {}};
#if defined(__linux__)
    // Another Tavro process running an operation holds the node's lock.
    if (path.rfind("/dev/", 0) == 0) {
      DeviceLockGrant grant = AcquireDeviceLock(path);
      if (grant.result == LockResult::Busy) {
        hid_close(dev);
        if (why) *why = OpenFailure::Busy;
        return kInvalidHandle;
      }
      entry.lock = std::move(grant.token);
    }
#endif
#if defined(TAVRO_HIDAPI_HAS_DEVICE_INFO)
    if (hid_device_info* info = hid_get_device_info(dev)) {
      entry.vendorId = info->vendor_id;
      entry.productId = info->product_id;
      entry.idsKnown = true;
    }
#endif
    if (!entry.idsKnown) LookUpIdsLocked(path, entry);
    const HidHandle h = m_nextHandle++;
    m_devices.emplace(h, entry);
    return h;
  }

  void Close(HidHandle h) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(h);
    if (it == m_devices.end()) return;
    hid_close(it->second.device);
    m_devices.erase(it);
  }

  bool GetAttributes(HidHandle h, std::uint16_t& vendorId, std::uint16_t& productId) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(h);
    if (it == m_devices.end() || !it->second.idsKnown) return false;
    vendorId = it->second.vendorId;
    productId = it->second.productId;
    return true;
  }

  bool GetManufacturerString(HidHandle h, char16_t* buf, std::size_t bytes) override {
    return GetString(h, buf, bytes, hid_get_manufacturer_string);
  }

  bool GetProductString(HidHandle h, char16_t* buf, std::size_t bytes) override {
    return GetString(h, buf, bytes, hid_get_product_string);
  }

  bool SetFeature(HidHandle h, const std::uint8_t* data, std::size_t len) override {
    hid_device* dev = Find(h);
    if (dev == nullptr || data == nullptr) return false;
    return hid_send_feature_report(dev, data, len) >= 0;
  }

  bool GetFeature(HidHandle h, std::uint8_t* data, std::size_t len) override {
    hid_device* dev = Find(h);
    if (dev == nullptr || data == nullptr || len == 0) return false;
    // data[0] carries the report id in. hidraw answers with as many bytes as
    // the device gave (the id byte counted); an answer shorter than asked
    // for is a failed transfer, or the bytes it did not give would pass for
    // the device's, as Windows refuses a length that is not the report's.
    const int n = hid_get_feature_report(dev, data, len);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < len) {
      std::fill(data + n, data + len, std::uint8_t{0});
      return false;
    }
    return true;
  }

  bool Read(HidHandle h, std::uint8_t* data, std::size_t len, std::size_t& got) override {
    got = 0;
    hid_device* dev = Find(h);
    if (dev == nullptr || data == nullptr) return false;
    // Blocking, like a synchronous read of an input report.
    const int n = hid_read(dev, data, len);
    if (n < 0) return false;
    got = static_cast<std::size_t>(n);
    return true;
  }

  bool Write(HidHandle h, const std::uint8_t* data, std::size_t len) override {
    hid_device* dev = Find(h);
    if (dev == nullptr || data == nullptr) return false;
    return hid_write(dev, data, len) >= 0;
  }

 private:
  struct Device {
    hid_device* device;
    std::uint16_t vendorId;
    std::uint16_t productId;
    bool idsKnown;
    std::shared_ptr<void> lock;  // the node's advisory lock, shared in this process
  };

  bool InitLocked() {
    if (!m_initialised) m_initialised = AcquireLibrary();
    return m_initialised;
  }

  static OpenFailure ClassifyErrno(int err) {
#if defined(__linux__)
    switch (err) {
      case EACCES:
      case EPERM:
        return OpenFailure::PermissionDenied;
      case EBUSY:
        return OpenFailure::Busy;
      case ENOENT:
      case ENODEV:
        return OpenFailure::Gone;
      default:
        return OpenFailure::Other;
    }
#else
    (void)err;
    return OpenFailure::Other;
#endif
  }

  // Older hidapi cannot ask an open device for its ids: take them from the
  // enumeration entry of the same path.
  void LookUpIdsLocked(const std::string& path, Device& entry) {
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
      if (d->path != nullptr && path == d->path) {
        entry.vendorId = d->vendor_id;
        entry.productId = d->product_id;
        entry.idsKnown = true;
        break;
      }
    }
    hid_free_enumeration(list);
  }

  // A transfer runs outside the lock (it may take a USB round trip or, for
  // an input report, wait); a handle is used by one thread at a time.
  hid_device* Find(HidHandle h) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(h);
    return it == m_devices.end() ? nullptr : it->second.device;
  }

  typedef int(HID_API_CALL* StringGetter)(hid_device*, wchar_t*, size_t);
  bool GetString(HidHandle h, char16_t* buf, std::size_t bytes, StringGetter getter) {
    hid_device* dev = Find(h);
    if (dev == nullptr) return false;
    wchar_t wide[256] = {};
    if (getter(dev, wide, sizeof wide / sizeof wide[0]) != 0) return false;
    wide[255] = 0;
    return WideToUtf16(wide, buf, bytes);
  }

  std::mutex m_mutex;
  bool m_initialised = false;
  HidHandle m_nextHandle = 1;
  std::map<HidHandle, Device> m_devices;
};

}  // namespace

bool WideToUtf16(const wchar_t* text, char16_t* buf, std::size_t bytes) {
  const std::size_t units = bytes / sizeof(char16_t);
  if (buf == nullptr || units == 0) return false;
  std::size_t out = 0;
  for (const wchar_t* p = text; p != nullptr && *p != 0; ++p) {
    const auto cp = static_cast<std::uint32_t>(*p);
    if (sizeof(wchar_t) == 4 && cp >= 0x10000 && cp <= 0x10FFFF) {
      // A pair is written whole or not at all.
      if (out + 2 >= units) break;
      const std::uint32_t v = cp - 0x10000;
      buf[out++] = static_cast<char16_t>(0xD800 + (v >> 10));
      buf[out++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      if (out + 1 >= units) break;
      buf[out++] = static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp);
    }
  }
  buf[out] = 0;
  return true;
}

std::unique_ptr<HidPlatform> MakeHidapiHidPlatform() { return std::make_unique<HidapiPlatform>(); }

std::unique_ptr<HidPlatform> MakeNativeHidPlatform() { return MakeHidapiHidPlatform(); }

std::optional<std::vector<std::string>> RawHidNodes() {
#if defined(__linux__)
  std::vector<std::string> nodes;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("hidraw", 0) == 0) nodes.push_back(it->path().string());
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
#else
  return std::nullopt;
#endif
}

}  // namespace tavro::platform::hid
