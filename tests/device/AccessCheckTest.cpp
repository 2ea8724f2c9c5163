#include <gtest/gtest.h>

#include "device/AccessCheck.h"
#include "device/FakeHidPlatform.h"
#include "device/HidDevice.h"

namespace tavro {
namespace {

using test::FakeInterface;

TEST(AccessCheck, NamesOnlyProgrammersThatCannotBeOpenedWithTheirReason) {
  test::ScopedFakeHid fake;
  auto iface = [](std::string path, std::uint16_t vid, bool known, bool fails, platform::hid::OpenFailure why) {
    FakeInterface f;
    f.path = std::move(path);
    f.vendorId = vid;
    f.productId = vid == device::PROGRAMMER_VENDOR_ID ? device::PROGRAMMER_PRODUCT_ID : 1;
    f.idsInEnumeration = known;
    f.openFails = fails;
    f.openFailure = why;
    return f;
  };
  fake->interfaces = {
      iface("/dev/hidraw0", 0x046D, true, true, platform::hid::OpenFailure::PermissionDenied),  // a keyboard
      iface("/dev/hidraw1", device::PROGRAMMER_VENDOR_ID, true, true, platform::hid::OpenFailure::PermissionDenied),
      iface("/dev/hidraw2", device::PROGRAMMER_VENDOR_ID, true, false, platform::hid::OpenFailure::None),  // fine
      iface("/dev/hidraw3", device::PROGRAMMER_VENDOR_ID, true, true, platform::hid::OpenFailure::Busy),
      iface("/dev/hidraw4", device::PROGRAMMER_VENDOR_ID, false, true, platform::hid::OpenFailure::PermissionDenied),
  };
  const auto found = device::FindUnopenableProgrammers();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, "/dev/hidraw1");
  EXPECT_EQ(found[0].why, platform::hid::OpenFailure::PermissionDenied);
  EXPECT_EQ(found[1].path, "/dev/hidraw3");
  EXPECT_EQ(found[1].why, platform::hid::OpenFailure::Busy);
  EXPECT_TRUE(fake->openHandles.empty());  // the one it could open is closed again

  const std::string denied = device::AccessProblemLine(found[0]);
  EXPECT_NE(denied.find("/dev/hidraw1"), std::string::npos);
  EXPECT_NE(denied.find("permission denied"), std::string::npos);
  EXPECT_NE(denied.find("udev rule"), std::string::npos);
  const std::string busy = AccessProblemLine(found[1]);
  EXPECT_NE(busy.find("busy"), std::string::npos);
  EXPECT_EQ(busy.find("udev"), std::string::npos);
}

}  // namespace
}  // namespace tavro
