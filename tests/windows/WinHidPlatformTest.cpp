// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows HID backend against the system's real device list (under Wine
// in CI: Wine lists HID devices of its own, never the programmer).
#include "platform/hid/win/WinHidPlatform.h"

#include <gtest/gtest.h>

#include "platform/win/WinApi.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "device/HidDevice.h"
#include "device/HidBackend.h"

using namespace tavro::device;
using namespace tavro::platform::hid;

namespace tavro::test {
namespace {

struct ErrorCase {
  DWORD error;
  OpenFailure expected;
};

TEST(WinHidOpenFailure, MapsTheSystemErrors) {
  const ErrorCase cases[] = {
      {ERROR_ACCESS_DENIED, OpenFailure::PermissionDenied},
      {ERROR_SHARING_VIOLATION, OpenFailure::Busy},
      {ERROR_FILE_NOT_FOUND, OpenFailure::Gone},
      {ERROR_PATH_NOT_FOUND, OpenFailure::Gone},
      {ERROR_DEVICE_NOT_CONNECTED, OpenFailure::Gone},
      {ERROR_GEN_FAILURE, OpenFailure::Other},
      {ERROR_SUCCESS, OpenFailure::None},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(OpenFailureFromWinError(c.error), c.expected) << "error " << c.error;
  }
}

// One interface that opened, with the ids it reported.
struct Opened {
  std::string path;
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
};

class WinHid : public testing::Test {
 protected:
  // Every interface that this process may open, with its ids.
  std::vector<Opened> OpenEach() {
    std::vector<HidInterfaceInfo> list;
    EXPECT_TRUE(m_hid->Enumerate(list));
    std::vector<Opened> out;
    for (const HidInterfaceInfo& info : list) {
      OpenFailure why = OpenFailure::Other;
      const HidHandle h = m_hid->Open(info.path, &why);
      if (h == kInvalidHandle) {
        EXPECT_NE(why, OpenFailure::None) << info.path;
        continue;
      }
      EXPECT_GT(h, 0) << info.path;
      EXPECT_EQ(why, OpenFailure::None);
      Opened o;
      o.path = info.path;
      EXPECT_TRUE(m_hid->GetAttributes(h, o.vendorId, o.productId)) << info.path;
      m_hid->Close(h);
      out.push_back(o);
    }
    return out;
  }

  std::unique_ptr<HidPlatform> m_hid = MakeWindowsHidPlatform();
};

TEST_F(WinHid, EnumeratesPresentInterfacesInAStableOrder) {
  std::vector<HidInterfaceInfo> first, second;
  ASSERT_TRUE(m_hid->Enumerate(first));
  ASSERT_TRUE(m_hid->Enumerate(second));
  ASSERT_EQ(first.size(), second.size());
  std::set<std::string> seen;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].path, second[i].path);
    EXPECT_FALSE(first[i].path.empty());
    EXPECT_FALSE(first[i].idsKnown);  // only the open interface tells them
    EXPECT_TRUE(seen.insert(first[i].path).second) << "listed twice: " << first[i].path;
  }
}

TEST_F(WinHid, OpensEachInterfaceSharedAndReadsItsIds) {
  const std::vector<Opened> opened = OpenEach();
  if (opened.empty()) GTEST_SKIP() << "no HID interface can be opened here";
  // Opened for read and write with sharing: a second handle on the same
  // interface opens while the first is held.
  const HidHandle a = m_hid->Open(opened[0].path);
  const HidHandle b = m_hid->Open(opened[0].path);
  ASSERT_NE(a, kInvalidHandle);
  ASSERT_NE(b, kInvalidHandle);
  EXPECT_NE(a, b);
  std::uint16_t vid = 0, pid = 0;
  EXPECT_TRUE(m_hid->GetAttributes(b, vid, pid));
  EXPECT_EQ(vid, opened[0].vendorId);
  EXPECT_EQ(pid, opened[0].productId);
  m_hid->Close(a);
  m_hid->Close(b);
}

TEST_F(WinHid, MissingPathIsGone) {
  OpenFailure why = OpenFailure::None;
  EXPECT_EQ(m_hid->Open(R"(\\?\hid#vid_0000&pid_0000#0&0&0#{4d1e55b2-f16f-11cf-88cb-001111000030})", &why),
            kInvalidHandle);
  EXPECT_EQ(why, OpenFailure::Gone);
  EXPECT_EQ(m_hid->Open("", &why), kInvalidHandle);
  EXPECT_EQ(why, OpenFailure::Gone);
}

TEST_F(WinHid, UnknownOrClosedHandlesTouchNothing) {
  std::vector<HidHandle> handles = {kInvalidHandle, 0, 12345};
  const std::vector<Opened> opened = OpenEach();
  if (!opened.empty()) {
    const HidHandle h = m_hid->Open(opened[0].path);
    ASSERT_NE(h, kInvalidHandle);
    m_hid->Close(h);
    handles.push_back(h);  // closed now
  }
  for (const HidHandle h : handles) {
    std::uint16_t vid = 7, pid = 7;
    EXPECT_FALSE(m_hid->GetAttributes(h, vid, pid));
    EXPECT_EQ(vid, 7);
    char16_t text[8] = {u'x'};
    EXPECT_FALSE(m_hid->GetProductString(h, text, sizeof text));
    EXPECT_FALSE(m_hid->GetManufacturerString(h, text, sizeof text));
    std::uint8_t report[65] = {0};
    EXPECT_FALSE(m_hid->SetFeature(h, report, sizeof report));
    EXPECT_FALSE(m_hid->GetFeature(h, report, sizeof report));
    EXPECT_FALSE(m_hid->Write(h, report, sizeof report));
    std::size_t got = 99;
    EXPECT_FALSE(m_hid->Read(h, report, sizeof report, got));
    EXPECT_EQ(got, 0u);
    m_hid->Close(h);  // twice or never opened: ignored
  }
}

// The find loop of the device layer over this backend.
class WinHidFind : public testing::Test {
 protected:
  WinHidFind() { m_previous = InstallHidPlatform(MakeWindowsHidPlatform()); }
  ~WinHidFind() override { InstallHidPlatform(std::move(m_previous)); }
  std::unique_ptr<HidPlatform> m_previous;
};

TEST_F(WinHidFind, FindsNoProgrammerAmongTheSystemsDevices) {
  DeviceHandle handle = INVALID_DEVICE_HANDLE;
  EXPECT_EQ(HidDevice::Open(handle, PROGRAMMER_VENDOR_ID, nullptr, PROGRAMMER_PRODUCT_ID, nullptr),
            DeviceResult::NotFound);
  EXPECT_EQ(handle, INVALID_DEVICE_HANDLE);
  EXPECT_EQ(HidDevice::Open(handle, PROGRAMMER_VENDOR_ID, "any", PROGRAMMER_PRODUCT_ID, "any"),
            DeviceResult::NotFound);
  EXPECT_EQ(handle, INVALID_DEVICE_HANDLE);
}

TEST_F(WinHidFind, FindsAPresentDeviceByItsIds) {
  std::vector<HidInterfaceInfo> list;
  HidPlatform& hid = CurrentHidPlatform();
  ASSERT_TRUE(hid.Enumerate(list));
  // The ids of the first interface that opens: the loop must reach it past
  // any that do not, and hand out a working handle.
  std::uint16_t vid = 0, pid = 0;
  bool found = false;
  for (const HidInterfaceInfo& info : list) {
    const HidHandle h = hid.Open(info.path);
    if (h == kInvalidHandle) continue;
    found = hid.GetAttributes(h, vid, pid);
    hid.Close(h);
    if (found) break;
  }
  if (!found) GTEST_SKIP() << "no HID interface can be opened here";

  DeviceHandle handle = INVALID_DEVICE_HANDLE;
  ASSERT_EQ(HidDevice::Open(handle, vid, nullptr, pid, nullptr), DeviceResult::Ok);
  ASSERT_NE(handle, INVALID_DEVICE_HANDLE);
  std::uint16_t gotVid = 0, gotPid = 0;
  EXPECT_TRUE(hid.GetAttributes(handle.id, gotVid, gotPid));
  EXPECT_EQ(gotVid, vid);
  EXPECT_EQ(gotPid, pid);
  HidDevice::Close(handle);
  EXPECT_FALSE(hid.GetAttributes(handle.id, gotVid, gotPid));  // released
}

bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Wine lists HID devices of its own (vendor 0x845E): a wrongly sized detail
// record or a failed open would show here as an empty list.
TEST_F(WinHidFind, WinesOwnDevicesAreListedAndSkippedByTheirIds) {
  if (!UnderWine()) GTEST_SKIP() << "not running under Wine";
  HidPlatform& hid = CurrentHidPlatform();
  std::vector<HidInterfaceInfo> list;
  int wines = 0;
  // A fresh prefix brings its devices up in the background after it has
  // booted: wait for them, within a bound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    ASSERT_TRUE(hid.Enumerate(list));
    for (const HidInterfaceInfo& info : list) {
      const HidHandle h = hid.Open(info.path);
      if (h == kInvalidHandle) continue;
      std::uint16_t vid = 0, pid = 0;
      if (hid.GetAttributes(h, vid, pid) && vid == 0x845E) ++wines;
      hid.Close(h);
    }
    if (wines > 0 || std::chrono::steady_clock::now() > deadline) break;
    ::Sleep(50);
  }
  EXPECT_GE(wines, 1) << list.size() << " interfaces listed";

  // Their strings arrive terminated, whole or cut to the buffer.
  for (const HidInterfaceInfo& info : list) {
    const HidHandle h = hid.Open(info.path);
    if (h == kInvalidHandle) continue;
    char16_t text[256];
    std::fill(std::begin(text), std::end(text), u'x');
    ASSERT_TRUE(hid.GetManufacturerString(h, text, sizeof text)) << info.path;
    EXPECT_NE(std::find(std::begin(text), std::end(text), u'\0'), std::end(text));
    EXPECT_NE(text[0], u'\0');
    char16_t small[3];
    std::fill(std::begin(small), std::end(small), u'x');
    if (hid.GetProductString(h, small, sizeof small)) {
      EXPECT_EQ(small[2], u'\0');
    }
    hid.Close(h);
  }

  DeviceHandle handle = INVALID_DEVICE_HANDLE;
  EXPECT_EQ(HidDevice::Open(handle, PROGRAMMER_VENDOR_ID, nullptr, PROGRAMMER_PRODUCT_ID, nullptr),
            DeviceResult::NotFound);
  EXPECT_EQ(handle, INVALID_DEVICE_HANDLE);
}

}  // namespace
}  // namespace tavro::test
