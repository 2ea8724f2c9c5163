// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scripted HID platform: a list of interfaces with ids, strings and
// failures, one scripted answer for fetched reports, and a log of every call.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/HidBackend.h"
#include "platform/hid/HidPlatform.h"

namespace tavro::test {

// Answers HID calls from records that a test fills in, so device code can run without hardware.
// Open looks a record up by path and ties a new handle to its index in the interface list; later
// calls go from handle to index to record, so the list must not be reordered or shortened while
// handles are in use. Each platform call is logged before it can fail, which keeps refused calls
// visible to the test. ScopedFakeHid installs the fake as the current backend and gives the test
// access to it while the code under test runs.
struct FakeInterface {
  std::string path;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  bool idsInEnumeration = false;  // reported by Enumerate (idsKnown)
  bool openFails = false;
  platform::hid::OpenFailure openFailure = platform::hid::OpenFailure::Busy;  // the reason when it fails
  // The interface still opens; GetAttributes then returns false and leaves the caller's ids as
  // they were.
  bool attributesFail = false;
  std::optional<std::u16string> manufacturer;  // nullopt: the string cannot be read
  // An empty string is a successful read, unlike nullopt.
  std::optional<std::u16string> product;
};

class FakeHidPlatform final : public platform::hid::HidPlatform {
 public:
  std::vector<FakeInterface> interfaces;
  bool enumerateFails = false;

  // Fetched reports: these bytes are copied over the start of the buffer.
  std::vector<std::uint8_t> answer;
  // Not derived from the size of answer, so a test that wants the two to agree sets both.
  std::size_t inputGot = 0;  // what Read() reports as read
  // Covers SetFeature, GetFeature, Read and Write; opening, ids and strings do not depend on it.
  bool transfersSucceed = true;

  // Observation.
  std::vector<std::string> calls;                   // "open p", "attrs p", "mfr p", ...
  std::vector<std::vector<std::uint8_t>> sent;      // SetFeature / Write buffers
  std::vector<std::vector<std::uint8_t>> requests;  // GetFeature / Read buffers as passed in
  std::set<platform::hid::HidHandle> openHandles;

  // Closed handles stay in m_handles, so the log can still name the path for a call on a dead
  // handle. A handle that was never given out yields "?".
  std::string PathOf(platform::hid::HidHandle h) const {
    auto it = m_handles.find(h);
    return it == m_handles.end() ? std::string("?") : interfaces[it->second].path;
  }

  bool Enumerate(std::vector<platform::hid::HidInterfaceInfo>& out) override {
    calls.push_back("enumerate");
    // Cleared before the failure check, so a failed enumeration leaves no old entries behind.
    out.clear();
    if (enumerateFails) return false;
    for (const FakeInterface& f : interfaces) {
      platform::hid::HidInterfaceInfo info;
      info.path = f.path;
      info.idsKnown = f.idsInEnumeration;
      // Without known ids the caller has to open the interface and ask GetAttributes.
      if (f.idsInEnumeration) {
        info.vendorId = f.vendorId;
        info.productId = f.productId;
      }
      out.push_back(info);
    }
    return true;
  }

  platform::hid::HidHandle Open(const std::string& path, platform::hid::OpenFailure* why) override {
    calls.push_back("open " + path);
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
      // The first record with this path decides; a later duplicate is never reached.
      if (interfaces[i].path != path) continue;
      if (interfaces[i].openFails) {
        if (why) *why = interfaces[i].openFailure;
        return platform::hid::kInvalidHandle;
      }
      // Each open gets its own number, so two opens of one path can be closed independently.
      const platform::hid::HidHandle h = m_next++;
      m_handles[h] = i;
      openHandles.insert(h);
      return h;
    }
    if (why) *why = platform::hid::OpenFailure::Gone;
    return platform::hid::kInvalidHandle;
  }

  void Close(platform::hid::HidHandle h) override {
    calls.push_back("close " + PathOf(h));
    // Only the open set forgets the handle. Erasing an unknown handle does nothing.
    openHandles.erase(h);
  }

  bool GetAttributes(platform::hid::HidHandle h, std::uint16_t& vid, std::uint16_t& pid) override {
    calls.push_back("attrs " + PathOf(h));
    const FakeInterface* f = Find(h);
    if (f == nullptr || f->attributesFail) return false;
    vid = f->vendorId;
    pid = f->productId;
    return true;
  }

  bool GetManufacturerString(platform::hid::HidHandle h, char16_t* buf, std::size_t bytes) override {
    calls.push_back("mfr " + PathOf(h));
    const FakeInterface* f = Find(h);
    return f != nullptr && CopyString(f->manufacturer, buf, bytes);
  }

  bool GetProductString(platform::hid::HidHandle h, char16_t* buf, std::size_t bytes) override {
    calls.push_back("prod " + PathOf(h));
    const FakeInterface* f = Find(h);
    return f != nullptr && CopyString(f->product, buf, bytes);
  }

  bool SetFeature(platform::hid::HidHandle h, const std::uint8_t* data, std::size_t len) override {
    calls.push_back("setfeature " + PathOf(h));
    // Copied before the result is decided, so the bytes of a failed transfer can be checked too.
    sent.emplace_back(data, data + len);
    return transfersSucceed && Find(h) != nullptr;
  }

  bool GetFeature(platform::hid::HidHandle h, std::uint8_t* data, std::size_t len) override {
    calls.push_back("getfeature " + PathOf(h));
    // Taken before the answer overwrites the buffer; this is how a test sees the report id the
    // caller put in byte 0.
    requests.emplace_back(data, data + len);
    if (!transfersSucceed || Find(h) == nullptr) return false;
    // Stops at the shorter of the two: an answer of 2 bytes in a buffer of 68 leaves bytes 2 to 67
    // unchanged.
    for (std::size_t i = 0; i < answer.size() && i < len; ++i) data[i] = answer[i];
    return true;
  }

  bool Read(platform::hid::HidHandle h, std::uint8_t* data, std::size_t len, std::size_t& got) override {
    calls.push_back("read " + PathOf(h));
    requests.emplace_back(data, data + len);
    if (!transfersSucceed || Find(h) == nullptr) return false;
    for (std::size_t i = 0; i < answer.size() && i < len; ++i) data[i] = answer[i];
    got = inputGot;
    return true;
  }

  bool Write(platform::hid::HidHandle h, const std::uint8_t* data, std::size_t len) override {
    calls.push_back("write " + PathOf(h));
    sent.emplace_back(data, data + len);
    return transfersSucceed && Find(h) != nullptr;
  }

 private:
  const FakeInterface* Find(platform::hid::HidHandle h) const {
    auto it = m_handles.find(h);
    // Closed and unknown handles both give nullptr, which makes the calls above fail for them.
    return it == m_handles.end() || openHandles.count(h) == 0 ? nullptr : &interfaces[it->second];
  }

  static bool CopyString(const std::optional<std::u16string>& s, char16_t* buf, std::size_t bytes) {
    if (!s) return false;
    const std::size_t units = bytes / 2;
    std::size_t i = 0;
    // The size comes in bytes, and one unit is kept for the terminator: 8 bytes are 4 units, so at
    // most 3 characters are copied.
    for (; i < s->size() && i + 1 < units; ++i) buf[i] = (*s)[i];
    buf[i] = 0;
    return true;
  }

  platform::hid::HidHandle m_next = 100;
  std::map<platform::hid::HidHandle, std::size_t> m_handles;
};

// Installs a fresh fake for the lifetime of the object, then puts the
// previous backend back.
class ScopedFakeHid {
 public:
  ScopedFakeHid() {
    auto fake = std::make_unique<FakeHidPlatform>();
    // Taken before the move, because ownership passes to InstallHidPlatform; this pointer only
    // observes.
    m_fake = fake.get();
    m_previous = device::InstallHidPlatform(std::move(fake));
  }
  // The restored backend replaces the fake, so pointers to the fake must not outlive this object.
  ~ScopedFakeHid() { device::InstallHidPlatform(std::move(m_previous)); }
  ScopedFakeHid(const ScopedFakeHid&) = delete;
  ScopedFakeHid& operator=(const ScopedFakeHid&) = delete;
  FakeHidPlatform& operator*() const { return *m_fake; }
  FakeHidPlatform* operator->() const { return m_fake; }

 private:
  FakeHidPlatform* m_fake;
  std::unique_ptr<platform::hid::HidPlatform> m_previous;
};

}  // namespace tavro::test
