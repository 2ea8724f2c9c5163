// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/AccessCheck.h"
#include "device/FakeHidPlatform.h"
#include "device/HidDevice.h"

namespace tavro {
namespace {

using test::FakeInterface;

// An interface of the vendor's (the programmer's ids) or another's.
FakeInterface Iface(std::string path, std::uint16_t vid, bool known, bool fails,
                    platform::hid::OpenFailure why = platform::hid::OpenFailure::PermissionDenied) {
  FakeInterface f;
  f.path = std::move(path);
  f.vendorId = vid;
  // A foreign vendor gets product 1, which the messages below show as "product 0x0001".
  f.productId = vid == device::PROGRAMMER_VENDOR_ID ? device::PROGRAMMER_PRODUCT_ID : 1;
  // When false, the ids can be learned just by opening the interface, so one that also fails to
  // open cannot be told from a foreign device.
  f.idsInEnumeration = known;
  f.openFails = fails;
  // Set even when fails is false; the reason matters once an open has failed.
  f.openFailure = why;
  return f;
}

TEST(AccessCheck, NamesOnlyProgrammersThatCannotBeOpenedWithTheirReason) {
  test::ScopedFakeHid fake;
  // A call through this function pointer cannot use Iface's default argument, so each row spells
  // out its reason, even the one that opens.
  const auto iface = Iface;
  // Two of the five are expected: hidraw0 has foreign ids, hidraw2 opens, and hidraw4 neither
  // lists its ids nor opens, so nothing shows that it is a programmer.
  fake->interfaces = {
      iface("/dev/hidraw0", 0x046D, true, true, platform::hid::OpenFailure::PermissionDenied),  // a keyboard
      iface("/dev/hidraw1", device::PROGRAMMER_VENDOR_ID, true, true, platform::hid::OpenFailure::PermissionDenied),
      iface("/dev/hidraw2", device::PROGRAMMER_VENDOR_ID, true, false, platform::hid::OpenFailure::None),  // fine
      iface("/dev/hidraw3", device::PROGRAMMER_VENDOR_ID, true, true, platform::hid::OpenFailure::Busy),
      iface("/dev/hidraw4", device::PROGRAMMER_VENDOR_ID, false, true, platform::hid::OpenFailure::PermissionDenied),
  };
  // The results keep the order of the enumeration, which the indexes below rely on.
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
  // The udev hint belongs to a denied permission alone; a rule would not free a device that
  // another program holds.
  EXPECT_EQ(busy.find("udev"), std::string::npos);
}

// What `list` shows: every programmer present with its ids and strings, or
// why it cannot be opened; foreign interfaces and unknown ones that cannot
// be opened are left out.
TEST(AccessCheck, ListsEveryProgrammerWithItsStringsOrWhyItCannotBeOpened) {
  test::ScopedFakeHid fake;
  // Unlike a function pointer, the lambda calls Iface by name, so the reason falls back to
  // PermissionDenied, as list[0] expects.
  auto iface = [](std::string path, std::uint16_t vid, bool known, bool fails) {
    return Iface(std::move(path), vid, known, fails);
  };
  // Of the six, hidraw1, hidraw2 and hidraw3 remain. hidraw3 and hidraw5 both have to be opened
  // for their ids, and then one is kept and the other dropped.
  fake->interfaces = {
      iface("/dev/hidraw0", 0x046D, true, false),                       // a keyboard
      iface("/dev/hidraw1", device::PROGRAMMER_VENDOR_ID, true, true),  // no access
      iface("/dev/hidraw2", device::PROGRAMMER_VENDOR_ID, true, false),
      iface("/dev/hidraw3", device::PROGRAMMER_VENDOR_ID, false, false),  // ids only once opened
      iface("/dev/hidraw4", device::PROGRAMMER_VENDOR_ID, false, true),   // cannot tell
      iface("/dev/hidraw5", 0x046D, false, false),                        // opened: someone else's
  };
  // Index 2 is hidraw2. U+4E2D has to come out as the three UTF-8 bytes E4 B8 AD, not as the
  // question mark that NarrowString would make of it.
  fake->interfaces[2].manufacturer = u"Maker \u4E2D";
  // An empty string that was read stays apart from one that is not there: this gives "", while
  // hidraw3, given no strings, gives nullopt.
  fake->interfaces[2].product = u"";
  std::vector<device::ProgrammerListing> list;
  ASSERT_TRUE(device::ListProgrammers(list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].path, "/dev/hidraw1");
  EXPECT_FALSE(list[0].opened);
  EXPECT_EQ(list[0].why, platform::hid::OpenFailure::PermissionDenied);
  EXPECT_EQ(list[1].path, "/dev/hidraw2");
  EXPECT_TRUE(list[1].opened);
  EXPECT_EQ(list[1].vendorId, device::PROGRAMMER_VENDOR_ID);
  EXPECT_EQ(list[1].productId, device::PROGRAMMER_PRODUCT_ID);
  EXPECT_EQ(list[1].manufacturer, std::optional<std::string>("Maker \xE4\xB8\xAD"));
  EXPECT_EQ(list[1].product, std::optional<std::string>(""));
  EXPECT_EQ(list[2].path, "/dev/hidraw3");
  EXPECT_TRUE(list[2].opened);
  EXPECT_EQ(list[2].manufacturer, std::nullopt);
  EXPECT_TRUE(fake->openHandles.empty());

  // The list still holds three entries from the first call, so this also shows that a failed
  // enumeration empties it instead of leaving old results.
  fake->enumerateFails = true;
  EXPECT_FALSE(device::ListProgrammers(list));
  EXPECT_TRUE(list.empty());
}

// Why --device PATH is no programmer: for an interface, its open failure or
// its ids; for a path no interface has, what the path is.
TEST(AccessCheck, SaysWhyAPathIsNoProgrammer) {
  namespace fs = std::filesystem;
  // Real entries on disk, because a path that no interface has is judged by what the file system
  // says about it.
  const fs::path dir = fs::path(TAVRO_TEST_TMP) / "access-check";
  fs::create_directories(dir / "folder");
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // looked at.
  std::ofstream(dir / "file.txt") << "root:x:0:0\n";
  test::ScopedFakeHid fake;
  fake->interfaces = {
      Iface("/dev/hidraw0", 0x046D, true, false),
      Iface("/dev/hidraw1", device::PROGRAMMER_VENDOR_ID, true, true, platform::hid::OpenFailure::PermissionDenied),
      Iface("/dev/hidraw2", device::PROGRAMMER_VENDOR_ID, true, true, platform::hid::OpenFailure::Busy),
      Iface("/dev/hidraw3", device::PROGRAMMER_VENDOR_ID, true, false),
      Iface("/dev/hidraw4", 0x046D, false, false),  // ids known once opened
      Iface("/dev/hidraw5", device::PROGRAMMER_VENDOR_ID, false, true, platform::hid::OpenFailure::Gone),
  };
  // An empty why means that the path is a programmer that opens. hidraw5 shows the order of the
  // checks: its ids stay unknown, so the open failure is the answer.
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {"/dev/hidraw0", "another device: vendor 0x046D, product 0x0001"},
      {"/dev/hidraw1", "permission denied (install the udev rule 70-tavro-programmer.rules, then plug the "
                       "programmer in again)"},
      {"/dev/hidraw2", "busy: held by another program"},
      {"/dev/hidraw3", ""},
      {"/dev/hidraw4", "another device: vendor 0x046D, product 0x0001"},
      {"/dev/hidraw5", "gone: unplugged"},
      {(dir / "missing").string(), "no such file or device"},
      {(dir / "folder").string(), "a folder, not a device"},
      {(dir / "file.txt").string(), "a regular file, not a HID device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // EXPECT lets the loop go on after a mismatch, so the remaining paths are still tried and the
    // folder is still removed at the end.
    EXPECT_EQ(device::WhyNotAProgrammer(c.path), c.why);
  }
  // hidraw4 had to be opened for its ids, so a handle kept after the answer would show here.
  EXPECT_TRUE(fake->openHandles.empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tavro
