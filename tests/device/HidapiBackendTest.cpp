// SPDX-License-Identifier: GPL-3.0-or-later
// The hidapi backend without any hardware: string conversion, and a present
// but unrelated system (no interface is required to exist).
#if defined(TAVRO_HID_HIDAPI)

#include "platform/hid/hidapi/HidapiPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "device/HidDevice.h"


using namespace tavro::device;
using namespace tavro::platform::hid;

namespace tavro::test {
namespace {

// Exercises the hidapi backend with no device attached: wide text is converted into small UTF-16
// buffers, then a real platform object is asked to enumerate and is given a path and handles that
// match nothing. The conversion takes its buffer size in bytes, not units, and cuts long text to
// fit with its terminator. Surrogate results are checked where wchar_t has four bytes, since a
// two-byte one cannot hold such a character.
TEST(HidapiBackend, WideStringsBecomeUtf16Units) {
  char16_t buf[16];
  ASSERT_TRUE(platform::hid::WideToUtf16(L"A\u4E2DB", buf, sizeof buf));
  EXPECT_EQ(std::u16string(buf), u"A\u4E2DB");
  // Narrowed from the units, as the device layer does: one byte per unit.
  HidDevice::NarrowString(buf);
  // U+4E2D does not fit in one byte and becomes '?'; the narrowing works in place, so the same
  // buffer is now read as char.
  EXPECT_STREQ(reinterpret_cast<const char*>(buf), "A?B");
}

TEST(HidapiBackend, CharactersBeyondTheBmpBecomePairs) {
  char16_t buf[8];
  const wchar_t text[] = {L'x', static_cast<wchar_t>(0x1F600), L'y', 0};
  ASSERT_TRUE(platform::hid::WideToUtf16(text, buf, sizeof buf));
  if (sizeof(wchar_t) == 4) {
    // 0x1F600 - 0x10000 = 0xF600; its upper ten bits 0x3D give 0xD83D, its lower ten 0x200 give
    // 0xDE00.
    EXPECT_EQ(std::u16string(buf), (std::u16string{u'x', 0xD83D, 0xDE00, u'y'}));
  }
}

TEST(HidapiBackend, LongStringsAreCutAndTerminated) {
  char16_t buf[4];
  ASSERT_TRUE(platform::hid::WideToUtf16(L"abcdef", buf, sizeof buf));
  EXPECT_EQ(std::u16string(buf), u"abc");
  // After 'a' and 'b' two of the four units are left, but the pair and the terminator need three,
  // so the pair is dropped whole.
  const wchar_t pair[] = {L'a', L'b', static_cast<wchar_t>(0x10437), 0};
  ASSERT_TRUE(platform::hid::WideToUtf16(pair, buf, sizeof buf));
  if (sizeof(wchar_t) == 4) {
    EXPECT_EQ(std::u16string(buf), u"ab") << "half a pair written";
  }
  // One byte cannot hold even the two-byte terminator, so the call must fail.
  EXPECT_FALSE(platform::hid::WideToUtf16(L"a", buf, 1));
}

TEST(HidapiBackend, EnumeratesInPathOrderAndRejectsMissingPaths) {
  auto hid = platform::hid::MakeHidapiHidPlatform();
  std::vector<platform::hid::HidInterfaceInfo> list;
  // Enumeration may fail on the machine running the test, so the order is checked only when it
  // succeeds.
  if (hid->Enumerate(list)) {
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [](const auto& a, const auto& b) { return a.path < b.path; }));
    for (const auto& info : list) EXPECT_TRUE(info.idsKnown);
  }
  platform::hid::OpenFailure why = OpenFailure::None;
  EXPECT_EQ(hid->Open("/nonexistent/hidraw-tavro-test", &why), platform::hid::kInvalidHandle);
  EXPECT_NE(why, OpenFailure::None);
  std::uint16_t vid = 0, pid = 0;
  EXPECT_FALSE(hid->GetAttributes(12345, vid, pid));
  std::uint8_t report[8] = {1};
  EXPECT_FALSE(hid->GetFeature(12345, report, sizeof report));
  EXPECT_FALSE(hid->SetFeature(12345, report, sizeof report));
  hid->Close(12345);  // unknown handles are ignored
}

}  // namespace
}  // namespace tavro::test

#endif

