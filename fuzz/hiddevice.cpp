// SPDX-License-Identifier: GPL-3.0-or-later
// The device layer over a scripted HID backend: the input describes the
// present interfaces (ids, whether they open, their strings) and the reports
// they answer. Open finds exactly the first fitting interface and closes
// every other handle it opened; the report calls never move more bytes than
// asked; NarrowString narrows any terminated UTF-16 text in place.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/HidDevice.h"
#include "device/HidBackend.h"
#include "platform/hid/HidPlatform.h"

using namespace tavro::device;
using namespace tavro::platform::hid;

namespace {

using namespace tavro;

void Check(bool ok) {
  if (!ok) std::abort();
}

const char kMaker[] = "Tavro";
const char kProduct[] = "Programmer";

struct ScriptedInterface {
  platform::hid::HidInterfaceInfo info;
  bool opens = true;
  bool attributesOk = true;
  std::uint16_t vid = 0, pid = 0;
  bool makerOk = true, productOk = true;
  std::u16string maker, product;  // may lack a terminator within the buffer
};

std::u16string Units(const char* s) {
  std::u16string u;
  for (; *s; ++s) u.push_back(static_cast<unsigned char>(*s));
  return u;
}

std::u16string FuzzUnits(FuzzedDataProvider& in) {
  std::u16string u;
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 300);
  for (std::size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
    // Mostly small units, so some strings come out equal to the wanted one.
    u.push_back(in.ConsumeBool() ? static_cast<char16_t>(in.ConsumeIntegral<std::uint8_t>())
                                 : static_cast<char16_t>(in.ConsumeIntegral<std::uint16_t>()));
  }
  return u;
}

// What the device layer should see of a string: units up to the first zero,
// at most the buffer less its terminator, each narrowed.
std::string Narrowed(const std::u16string& u) {
  std::string s;
  for (std::size_t i = 0; i < u.size() && i < DEVICE_STRING_BUFFER_BYTES / 2 - 1; ++i) {
    if (u[i] == 0) break;
    s.push_back(u[i] < 256 ? static_cast<char>(u[i]) : '?');
  }
  return s;
}

class ScriptedPlatform final : public platform::hid::HidPlatform {
 public:
  std::vector<ScriptedInterface> interfaces;
  bool enumerates = true;
  std::map<platform::hid::HidHandle, int> open;  // handle -> interface
  int opens = 0, closes = 0;
  std::vector<std::uint8_t> answer;  // report bytes fetched
  bool answerOk = true;
  std::size_t readGot = 0;

  static constexpr platform::hid::HidHandle kBase = 100;

  bool Enumerate(std::vector<platform::hid::HidInterfaceInfo>& out) override {
    out.clear();
    if (!enumerates) return false;
    for (const auto& i : interfaces) out.push_back(i.info);
    return true;
  }
  platform::hid::HidHandle Open(const std::string& path, platform::hid::OpenFailure* why) override {
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
      if (interfaces[i].info.path != path) continue;
      if (!interfaces[i].opens) {
        if (why) *why = platform::hid::OpenFailure::Busy;
        return platform::hid::kInvalidHandle;
      }
      const platform::hid::HidHandle h =
          kBase + static_cast<platform::hid::HidHandle>(opens++) * 1000 + static_cast<platform::hid::HidHandle>(i);
      open[h] = static_cast<int>(i);
      return h;
    }
    if (why) *why = platform::hid::OpenFailure::Gone;
    return platform::hid::kInvalidHandle;
  }
  void Close(platform::hid::HidHandle h) override {
    Check(open.erase(h) == 1);  // no double close, no stranger's handle
    ++closes;
  }
  const ScriptedInterface& Of(platform::hid::HidHandle h) {
    const auto it = open.find(h);
    Check(it != open.end());  // used only while open
    return interfaces[static_cast<std::size_t>(it->second)];
  }
  bool GetAttributes(platform::hid::HidHandle h, std::uint16_t& v, std::uint16_t& p) override {
    const auto& i = Of(h);
    if (!i.attributesOk) return false;
    v = i.vid;
    p = i.pid;
    return true;
  }
  static bool Fill(const std::u16string& s, char16_t* buf, std::size_t bytes) {
    const std::size_t cap = bytes / sizeof(char16_t);
    Check(cap > 0);
    // Unterminated when the text fills the buffer, as a careless driver may.
    const std::size_t n = s.size() < cap ? s.size() : cap;
    std::memcpy(buf, s.data(), n * sizeof(char16_t));
    if (n < cap) buf[n] = 0;
    return true;
  }
  bool GetManufacturerString(platform::hid::HidHandle h, char16_t* buf, std::size_t bytes) override {
    const auto& i = Of(h);
    return i.makerOk && Fill(i.maker, buf, bytes);
  }
  bool GetProductString(platform::hid::HidHandle h, char16_t* buf, std::size_t bytes) override {
    const auto& i = Of(h);
    return i.productOk && Fill(i.product, buf, bytes);
  }
  bool SetFeature(platform::hid::HidHandle h, const std::uint8_t* data, std::size_t len) override {
    Of(h);
    Check(data != nullptr);
    volatile std::uint8_t sink = 0;
    for (std::size_t k = 0; k < len; ++k) sink = sink ^ data[k];  // every byte readable
    return answerOk;
  }
  bool GetFeature(platform::hid::HidHandle h, std::uint8_t* data, std::size_t len) override {
    Of(h);
    for (std::size_t k = 1; k < len; ++k) data[k] = k < answer.size() ? answer[k] : 0;
    return answerOk;
  }
  bool Read(platform::hid::HidHandle h, std::uint8_t* data, std::size_t len, std::size_t& got) override {
    Of(h);
    const std::size_t n = readGot < len ? readGot : len;
    for (std::size_t k = 0; k < n; ++k) data[k] = k < answer.size() ? answer[k] : 0;
    got = readGot;  // may claim more than fits: the layer must not believe it
    return answerOk;
  }
  bool Write(platform::hid::HidHandle h, const std::uint8_t* data, std::size_t len) override {
    return SetFeature(h, data, len);
  }
};

void FuzzNarrow(FuzzedDataProvider& in) {
  std::vector<std::uint8_t> bytes = in.ConsumeBytes<std::uint8_t>(
      in.ConsumeIntegralInRange<std::size_t>(0, 2 * DEVICE_STRING_BUFFER_BYTES));
  if (bytes.size() % 2) bytes.push_back(0x41);
  const std::vector<std::uint8_t> original = bytes;
  bytes.push_back(0);
  bytes.push_back(0);
  bytes.push_back(0xEE);  // a guard byte past the terminator stays
  HidDevice::NarrowString(bytes.data());
  std::size_t i = 0;
  for (;; ++i) {
    const unsigned unit =
        original.size() >= 2 * i + 2 ? original[2 * i] | (original[2 * i + 1] << 8) : 0u;
    if (unit == 0) {
      Check(bytes[i] == 0);
      break;
    }
    Check(bytes[i] == (unit < 256 ? unit : static_cast<unsigned>('?')));
  }
  Check(bytes.back() == 0xEE);
}

void FuzzOpenAndReports(FuzzedDataProvider& in) {
  auto owned = std::make_unique<ScriptedPlatform>();
  ScriptedPlatform& p = *owned;
  device::InstallHidPlatform(std::move(owned));

  p.enumerates = in.ConsumeIntegralInRange<int>(0, 15) != 0;
  const int count = in.ConsumeIntegralInRange<int>(0, 6);
  for (int k = 0; k < count; ++k) {
    ScriptedInterface s;
    s.info.path = in.ConsumeBool() ? "hid:" + std::to_string(k) : "hid:0";  // duplicates too
    s.info.idsKnown = in.ConsumeBool();
    const bool ours = in.ConsumeBool();
    s.vid = ours ? PROGRAMMER_VENDOR_ID : in.ConsumeIntegral<std::uint16_t>();
    s.pid = ours ? PROGRAMMER_PRODUCT_ID : in.ConsumeIntegral<std::uint16_t>();
    s.info.vendorId = in.ConsumeBool() ? s.vid : in.ConsumeIntegral<std::uint16_t>();
    s.info.productId = in.ConsumeBool() ? s.pid : in.ConsumeIntegral<std::uint16_t>();
    s.opens = in.ConsumeIntegralInRange<int>(0, 7) != 0;
    s.attributesOk = in.ConsumeIntegralInRange<int>(0, 7) != 0;
    s.makerOk = in.ConsumeIntegralInRange<int>(0, 7) != 0;
    s.productOk = in.ConsumeIntegralInRange<int>(0, 7) != 0;
    s.maker = in.ConsumeBool() ? Units(kMaker) : FuzzUnits(in);
    s.product = in.ConsumeBool() ? Units(kProduct) : FuzzUnits(in);
    p.interfaces.push_back(std::move(s));
  }
  const bool byStrings = in.ConsumeBool();
  const char* maker = byStrings ? kMaker : (in.ConsumeBool() ? kMaker : nullptr);
  const char* product = byStrings ? kProduct : nullptr;

  // The first interface Open may take: the path resolves to the first
  // interface of that name, as the scripted Open does.
  auto resolve = [&](const std::string& path) -> const ScriptedInterface& {
    for (const auto& s : p.interfaces)
      if (s.info.path == path) return s;
    std::abort();
  };
  int expected = -1;
  bool stringFailure = false;
  bool busy = false;  // a listed programmer held by another process
  if (p.enumerates) {
    for (std::size_t k = 0; k < p.interfaces.size(); ++k) {
      const auto& listed = p.interfaces[k].info;
      if (listed.idsKnown &&
          (listed.vendorId != PROGRAMMER_VENDOR_ID || listed.productId != PROGRAMMER_PRODUCT_ID))
        continue;
      const ScriptedInterface& s = resolve(listed.path);
      if (!s.opens && listed.idsKnown) busy = true;  // the scripted Open says Busy
      if (!s.opens || !s.attributesOk || s.vid != PROGRAMMER_VENDOR_ID ||
          s.pid != PROGRAMMER_PRODUCT_ID)
        continue;
      if (byStrings) {
        if (!s.makerOk) {
          stringFailure = true;
          continue;
        }
        if (Narrowed(s.maker) != kMaker) continue;
        if (!s.productOk) {
          stringFailure = true;
          continue;
        }
        if (Narrowed(s.product) != kProduct) continue;
      }
      expected = static_cast<int>(&s - p.interfaces.data());
      break;
    }
  }

  const DeviceHandle untouched{nullptr, 4242};
  DeviceHandle handle = untouched;
  const DeviceResult r =
      HidDevice::Open(handle, PROGRAMMER_VENDOR_ID, maker, PROGRAMMER_PRODUCT_ID, product);
  if (expected < 0) {
    if (r == DeviceResult::Busy) {
      Check(busy);
    } else if (r == DeviceResult::NotFound) {
      Check(!busy);
    } else {
      Check(r == DeviceResult::Failed && stringFailure);
    }
    Check(handle == untouched);
    Check(p.open.empty());
  } else {
    Check(r == DeviceResult::Ok);
    Check(p.open.size() == 1 && p.open.begin()->first == handle.id);
    Check(p.open.begin()->second == expected);
  }
  if (r != DeviceResult::Ok) {
    device::InstallHidPlatform(nullptr);
    return;
  }

  // A few report exchanges on the open handle.
  const int exchanges = in.ConsumeIntegralInRange<int>(0, 8);
  for (int k = 0; k < exchanges; ++k) {
    p.answerOk = in.ConsumeIntegralInRange<int>(0, 5) != 0;
    p.answer = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 80));
    p.readGot = in.ConsumeIntegralInRange<std::size_t>(0, 100);
    const auto kind = static_cast<ReportKind>(in.ConsumeIntegralInRange<int>(0, 4));
    const std::size_t len = in.ConsumeIntegralInRange<std::size_t>(1, 70);
    const std::uint8_t id = in.ConsumeIntegral<std::uint8_t>();
    // Exactly len bytes: ASan reports any step past them.
    auto buffer = std::make_unique<std::uint8_t[]>(len);
    const int misuse = in.ConsumeIntegralInRange<int>(0, 15);
    if (misuse == 0 || misuse == 1) {
      // No handle or no buffer: refused before the backend is asked.
      const DeviceHandle h = misuse == 0 ? INVALID_DEVICE_HANDLE : handle;
      std::uint8_t* b = misuse == 0 ? buffer.get() : nullptr;
      std::size_t got = len;
      Check(HidDevice::ReadReport(h, kind, id, b, got) == DeviceResult::Failed);
      Check(HidDevice::WriteReport(h, kind, b, len) == DeviceResult::Failed);
      HidDevice::Close(INVALID_DEVICE_HANDLE);  // ignored, never reaches the backend
    } else if (in.ConsumeBool()) {
      std::size_t got = len;
      const DeviceResult rr = HidDevice::ReadReport(handle, kind, id, buffer.get(), got);
      Check(kind == ReportKind::Input || buffer[0] == id);  // Input: the backend's bytes
      if (rr == DeviceResult::Ok) {
        Check(kind == ReportKind::Input || kind == ReportKind::Feature);
        Check(got <= len);
        if (kind == ReportKind::Feature) Check(got == len);
      }
    } else {
      for (std::size_t b = 0; b < len; ++b) buffer[b] = static_cast<std::uint8_t>(b);
      const DeviceResult wr = HidDevice::WriteReport(handle, kind, buffer.get(), len);
      if (wr == DeviceResult::Ok) Check(kind == ReportKind::Output || kind == ReportKind::Feature);
    }
  }
  HidDevice::Close(handle);
  Check(p.open.empty());
  device::InstallHidPlatform(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    FuzzNarrow(in);
  } else {
    FuzzOpenAndReports(in);
  }
  return 0;
}
