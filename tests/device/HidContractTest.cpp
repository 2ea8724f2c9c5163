// SPDX-License-Identifier: GPL-3.0-or-later
// What every HID backend must do alike, checked through the interface alone:
// the scripted fake the device-layer tests use and the simulated programmer
// both pass it, so a rule tested against one holds for the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "device/FakeHidPlatform.h"
#include "device/HidDevice.h"
#include "device/sim/SimProgrammer.h"

using namespace tavro;
using platform::hid::HidHandle;
using platform::hid::kInvalidHandle;
using platform::hid::OpenFailure;

namespace {

// Runs the same tests against two HID backends through the HidPlatform interface. Each Backend
// pairs a factory with the path under which that backend lists its programmer. The fixture calls
// the factory in SetUp, so each test starts on a new backend with no handles left from another
// test. Beyond the path, the tests expect only the programmer's ids and readable strings, so
// another backend can join by adding an entry to the instantiation at the end.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<platform::hid::HidPlatform>()> make;
  std::string programmerPath;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

std::unique_ptr<platform::hid::HidPlatform> MakeFake() {
  auto fake = std::make_unique<test::FakeHidPlatform>();
  test::FakeInterface keyboard;
  keyboard.path = "/dev/hidraw0";
  keyboard.vendorId = 0x046D;
  keyboard.productId = 0xC31C;
  keyboard.idsInEnumeration = true;
  test::FakeInterface programmer;
  programmer.path = "/dev/hidraw1";
  programmer.vendorId = device::PROGRAMMER_VENDOR_ID;
  programmer.productId = device::PROGRAMMER_PRODUCT_ID;
  // With ids listed, the check that enumeration and GetAttributes agree really runs for the fake.
  programmer.idsInEnumeration = true;
  programmer.manufacturer = u"Maker";
  // Must be longer than three characters, or the small buffer in the string test would cut nothing
  // off.
  programmer.product = u"USB Programmer";
  fake->interfaces = {keyboard, programmer};
  fake->answer = std::vector<std::uint8_t>(65, 0);
  return fake;
}

std::unique_ptr<platform::hid::HidPlatform> MakeSim() {
  device::sim::SimSetup setup;
  std::string error;
  // ASSERT_TRUE returns without a value and so cannot be used in this function. A parse failure is
  // recorded, and SetUp stops the test if the backend comes back null.
  EXPECT_TRUE(device::sim::ParseSimSetup("24C02", setup, error)) << error;
  return device::sim::SimProgrammer::Create(setup, error);
}

class HidContract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    hid = GetParam().make();
    // A fatal failure in SetUp keeps the test body from running with a null backend.
    ASSERT_NE(hid, nullptr);
    path = GetParam().programmerPath;
  }
  std::unique_ptr<platform::hid::HidPlatform> hid;
  std::string path;
};

TEST_P(HidContract, ListsTheProgrammerAndOpensItWithItsIdsAndStrings) {
  std::vector<platform::hid::HidInterfaceInfo> infos;
  ASSERT_TRUE(hid->Enumerate(infos));
  // Searched by path because a backend may list other devices as well; the fake puts a keyboard
  // first.
  const auto it = std::find_if(infos.begin(), infos.end(), [&](const auto& i) { return i.path == path; });
  ASSERT_NE(it, infos.end());
  const HidHandle h = hid->Open(path);
  ASSERT_NE(h, kInvalidHandle);
  std::uint16_t vid = 0, pid = 0;
  ASSERT_TRUE(hid->GetAttributes(h, vid, pid));
  EXPECT_EQ(vid, device::PROGRAMMER_VENDOR_ID);
  EXPECT_EQ(pid, device::PROGRAMMER_PRODUCT_ID);
  // A backend may leave the ids out of its listing, but ids it does list must equal those of the
  // opened device.
  if (it->idsKnown) {
    EXPECT_EQ(it->vendorId, vid);
    EXPECT_EQ(it->productId, pid);
  }
  // A string always ends within the buffer, cut short when it is small.
  char16_t small[4];
  // The filler makes a missing terminator visible: a correct call writes three characters and a
  // zero over all four units.
  std::fill(std::begin(small), std::end(small), u'#');
  ASSERT_TRUE(hid->GetProductString(h, small, sizeof small));
  EXPECT_EQ(std::u16string(small).size(), 3u);
  char16_t full[256] = {};
  ASSERT_TRUE(hid->GetManufacturerString(h, full, sizeof full));
  // The text differs between backends, so only its presence is required.
  EXPECT_GT(std::u16string(full).size(), 0u);
  hid->Close(h);
}

TEST_P(HidContract, AnUnknownPathDoesNotOpenAndSaysWhy) {
  // Starts at None, so the check below proves that Open wrote a reason. Which reason it is stays
  // up to the backend.
  OpenFailure why = OpenFailure::None;
  EXPECT_EQ(hid->Open("no-such-interface", &why), kInvalidHandle);
  EXPECT_NE(why, OpenFailure::None);
  EXPECT_EQ(hid->Open("no-such-interface"), kInvalidHandle);  // the reason is optional
}

TEST_P(HidContract, OpeningIsSharedAndAClosedHandleIsDead) {
  const HidHandle a = hid->Open(path);
  const HidHandle b = hid->Open(path);
  ASSERT_NE(a, kInvalidHandle);
  ASSERT_NE(b, kInvalidHandle);
  EXPECT_NE(a, b);
  hid->Close(a);
  std::uint16_t vid = 0, pid = 0;
  std::uint8_t report[65] = {0};
  char16_t text[32];
  // The handle was valid before, so a backend has to track closing and not just reject numbers it
  // never gave out.
  EXPECT_FALSE(hid->GetAttributes(a, vid, pid));
  EXPECT_FALSE(hid->GetManufacturerString(a, text, sizeof text));
  EXPECT_FALSE(hid->SetFeature(a, report, sizeof report));
  EXPECT_FALSE(hid->GetFeature(a, report, sizeof report));
  EXPECT_TRUE(hid->GetAttributes(b, vid, pid));  // the other open is untouched
  hid->Close(b);
  hid->Close(kInvalidHandle);  // harmless
}

// The last argument turns the backend's name into the test name suffix, so names must be unique
// and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, HidContract,
                         ::testing::Values(Backend{"fake", MakeFake, "/dev/hidraw1"},
                                           Backend{"simulated", MakeSim, "sim:programmer"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
