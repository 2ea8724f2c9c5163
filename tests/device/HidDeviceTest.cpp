// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/HidDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "device/FakeHidPlatform.h"

using namespace tavro::device;

namespace tavro {
namespace {

using test::FakeInterface;
using test::ScopedFakeHid;

// Held in 16 bits, while the search takes unsigned ids; the IdsComparedAs16Bits case uses the bits
// above.
constexpr std::uint16_t kVid = device::PROGRAMMER_VENDOR_ID;
constexpr std::uint16_t kPid = device::PROGRAMMER_PRODUCT_ID;

// The default strings are the ones the string cases search for, so a row names a string just where
// it has to differ.
FakeInterface Iface(std::string path, std::uint16_t vid, std::uint16_t pid,
                    std::u16string mfr = u"Maker", std::u16string prod = u"Writer") {
  FakeInterface f;
  f.path = std::move(path);
  f.vendorId = vid;
  f.productId = pid;
  f.manufacturer = std::move(mfr);
  f.product = std::move(prod);
  return f;
}

// The fake logs a call as a verb and the interface's path, such as "open b" or "mfr a". The whole
// entry must match, so a misspelt one in neverCalled would pass unnoticed.
bool Called(const test::FakeHidPlatform& fake, const std::string& call) {
  return std::find(fake.calls.begin(), fake.calls.end(), call) != fake.calls.end();
}

// One search: what is plugged in, what is asked for and what must come of it. A null manufacturer
// or product means that the caller did not give that string.
struct FindCase {
  const char* name;
  std::vector<FakeInterface> interfaces;
  // Wider than an id on purpose: 0x10000 + kVid must still find kVid, because the bits above the
  // low 16 are dropped before the comparison.
  unsigned vendorId;
  const char* manufacturer;
  unsigned productId;
  const char* product;
  DeviceResult expected;
  // Left empty in the rows that expect a failure, where it is not read.
  const char* openedPath;                  // the interface handed out, when Ok
  std::vector<std::string> neverCalled;    // calls that must not happen
};

class FindTest : public testing::TestWithParam<FindCase> {};

// Runs one row against a fresh fake and checks the result, the handle, the handles still open and
// the calls that had to be spared.
TEST_P(FindTest, OpensTheRightInterfaceAndClosesTheRest) {
  const FindCase& c = GetParam();
  ScopedFakeHid fake;
  fake->interfaces = c.interfaces;

  // A recognisable value rather than the invalid handle, so that a search which resets the handle
  // on failure is noticed too.
  const device::DeviceHandle untouched{nullptr, 12345};
  device::DeviceHandle handle = untouched;
  const DeviceResult r = HidDevice::Open(handle, c.vendorId, c.manufacturer, c.productId, c.product);

  EXPECT_EQ(r, c.expected);
  if (c.expected == DeviceResult::Ok) {
    EXPECT_EQ(fake->PathOf(handle.id), c.openedPath);
    // Comparing the whole set checks two things at once: the handle given out is still open, and
    // the interfaces passed over on the way were closed.
    EXPECT_EQ(fake->openHandles, std::set<platform::hid::HidHandle>{handle.id}) << "other handles left open";
  } else {
    EXPECT_EQ(handle, untouched) << "handle touched on failure";
    EXPECT_TRUE(fake->openHandles.empty()) << "handles left open";
  }
  for (const std::string& call : c.neverCalled) EXPECT_FALSE(Called(*fake, call)) << call;
}

// This helper and the four after it take a copy and return it changed, so they can be nested
// around Iface within a row.
FakeInterface Unopenable(FakeInterface f) {
  f.openFails = true;
  return f;
}
FakeInterface NoAttributes(FakeInterface f) {
  // The interface opens but its ids cannot be read, unlike Unopenable, where the search does not
  // get that far.
  f.attributesFail = true;
  return f;
}
FakeInterface NoManufacturer(FakeInterface f) {
  // No value stands for a string that cannot be read; an empty string would be one that was read
  // and compared.
  f.manufacturer.reset();
  return f;
}
FakeInterface NoProduct(FakeInterface f) {
  f.product.reset();
  return f;
}
FakeInterface IdsListed(FakeInterface f) {
  // Lets the search pass over a foreign device by its listed ids without opening it.
  f.idsInEnumeration = true;
  return f;
}

// The rows fix these rules. Ids are compared first; strings are read just when both are given,
// manufacturer before product, and compared after narrowing, so U+4E2D matches "?". The first full
// match wins. An unreadable string does not end the search, but turns a final NotFound into
// Failed, unless a later interface has the right ids and other strings: then the answer is
// NotFound again. A later device with other ids leaves Failed in place.
INSTANTIATE_TEST_SUITE_P(
    HidDevice, FindTest,
    testing::Values(
        FindCase{"NothingPresent", {}, kVid, nullptr, kPid, nullptr, device::DeviceResult::NotFound, "", {}},
        FindCase{"FirstOfTwoProgrammers",
                 {Iface("a", kVid, kPid), Iface("b", kVid, kPid)},
                 kVid, nullptr, kPid, nullptr, device::DeviceResult::Ok, "a",
                 {"open b", "mfr a", "prod a"}},
        FindCase{"OtherDevicesSkipped",
                 {Iface("kbd", 0x046D, 0xC31C), Iface("prog", kVid, kPid)},
                 kVid, nullptr, kPid, nullptr, device::DeviceResult::Ok, "prog", {}},
        FindCase{"ListedIdsSpareTheOpen",
                 {IdsListed(Iface("kbd", 0x046D, 0xC31C)), IdsListed(Iface("prog", kVid, kPid))},
                 kVid, nullptr, kPid, nullptr, device::DeviceResult::Ok, "prog", {"open kbd"}},
        FindCase{"VendorMatchProductDiffers",
                 {Iface("x", kVid, 0x0003)}, kVid, nullptr, kPid, nullptr, device::DeviceResult::NotFound, "", {}},
        FindCase{"IdsComparedAs16Bits",
                 {Iface("a", kVid, kPid)}, 0x10000u + kVid, nullptr, 0x30000u + kPid, nullptr,
                 device::DeviceResult::Ok, "a", {}},
        FindCase{"UnopenableSkippedSilently",
                 {Unopenable(Iface("a", kVid, kPid)), Iface("b", kVid, kPid)},
                 kVid, nullptr, kPid, nullptr, device::DeviceResult::Ok, "b", {"attrs a"}},
        FindCase{"OnlyUnopenable",
                 {Unopenable(Iface("a", kVid, kPid))}, kVid, nullptr, kPid, nullptr,
                 device::DeviceResult::NotFound, "", {}},
        FindCase{"AttributesUnreadableDoNotMatch",
                 {NoAttributes(Iface("a", kVid, kPid))}, kVid, nullptr, kPid, nullptr,
                 device::DeviceResult::NotFound, "", {}},
        FindCase{"NullStringsAcceptedWithoutLooking",
                 {NoManufacturer(NoProduct(Iface("a", kVid, kPid)))}, kVid, nullptr, kPid, nullptr,
                 device::DeviceResult::Ok, "a", {"mfr a", "prod a"}},
        FindCase{"OnlyManufacturerGivenComparesNothing",
                 {Iface("a", kVid, kPid, u"Other")}, kVid, "Maker", kPid, nullptr,
                 device::DeviceResult::Ok, "a", {"mfr a", "prod a"}},
        FindCase{"OnlyProductGivenComparesNothing",
                 {Iface("a", kVid, kPid, u"Maker", u"Other")}, kVid, nullptr, kPid, "Writer",
                 device::DeviceResult::Ok, "a", {"mfr a", "prod a"}},
        FindCase{"BothStringsMatch",
                 {Iface("a", kVid, kPid)}, kVid, "Maker", kPid, "Writer", device::DeviceResult::Ok, "a", {}},
        FindCase{"ManufacturerDiffersNextMatches",
                 {Iface("a", kVid, kPid, u"maker"), Iface("b", kVid, kPid)},
                 kVid, "Maker", kPid, "Writer", device::DeviceResult::Ok, "b", {"prod a"}},
        FindCase{"ProductDiffers",
                 {Iface("a", kVid, kPid, u"Maker", u"Writer2")}, kVid, "Maker", kPid, "Writer",
                 device::DeviceResult::NotFound, "", {}},
        FindCase{"NarrowedStringsCompared",
                 {Iface("a", kVid, kPid, u"A\u4E2DB", u"\u00E9t\u00E9")}, kVid, "A?B", kPid,
                 "\xE9t\xE9", device::DeviceResult::Ok, "a", {}},
        FindCase{"ManufacturerUnreadable",
                 {NoManufacturer(Iface("a", kVid, kPid))}, kVid, "Maker", kPid, "Writer",
                 device::DeviceResult::Failed, "", {"prod a"}},
        FindCase{"ProductUnreadable",
                 {NoProduct(Iface("a", kVid, kPid))}, kVid, "Maker", kPid, "Writer",
                 device::DeviceResult::Failed, "", {}},
        FindCase{"UnreadableThenMatch",
                 {NoManufacturer(Iface("a", kVid, kPid)), Iface("b", kVid, kPid)},
                 kVid, "Maker", kPid, "Writer", device::DeviceResult::Ok, "b", {}},
        FindCase{"UnreadableThenLaterIdsMatchWithOtherStrings",
                 {NoManufacturer(Iface("a", kVid, kPid)), Iface("b", kVid, kPid, u"Other")},
                 kVid, "Maker", kPid, "Writer", device::DeviceResult::NotFound, "", {}},
        FindCase{"UnreadableThenOnlyOtherDevices",
                 {NoProduct(Iface("a", kVid, kPid)), Iface("kbd", 1, 2)},
                 kVid, "Maker", kPid, "Writer", device::DeviceResult::Failed, "", {}}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(HidDevice, EnumerationFailureIsNotFound) {
  ScopedFakeHid fake;
  fake->enumerateFails = true;
  // This interface would match, so NotFound can come from nothing but the failed enumeration.
  fake->interfaces = {Iface("a", kVid, kPid)};
  device::DeviceHandle handle = device::INVALID_DEVICE_HANDLE;
  EXPECT_EQ(HidDevice::Open(handle, kVid, nullptr, kPid, nullptr), DeviceResult::NotFound);
  EXPECT_FALSE(Called(*fake, "open a"));
}

TEST(HidDevice, CloseReleasesAndIgnoresInvalid) {
  ScopedFakeHid fake;
  fake->interfaces = {Iface("a", kVid, kPid)};
  device::DeviceHandle handle = device::INVALID_DEVICE_HANDLE;
  ASSERT_EQ(HidDevice::Open(handle, kVid, nullptr, kPid, nullptr), DeviceResult::Ok);
  HidDevice::Close(handle);
  EXPECT_TRUE(fake->openHandles.empty());
  // Counted after the first close, so the check below shows that closing the invalid handle does
  // not reach the platform at all.
  const std::size_t calls = fake->calls.size();
  HidDevice::Close(device::INVALID_DEVICE_HANDLE);
  EXPECT_EQ(fake->calls.size(), calls);
}

// --- NarrowString ----------------------------------------------------------

void PutUnits(std::uint8_t* buf, std::u16string units) {
  // The parameter is a copy, so the terminating zero can be added here; the size used below then
  // includes it. The buffer must hold two bytes for each unit plus two for the zero.
  units.push_back(0);
  std::memcpy(buf, units.data(), units.size() * 2);
}

TEST(HidDeviceNarrow, WideUnitsBecomeQuestionMarksInPlace) {
  std::uint8_t buf[device::DEVICE_STRING_BUFFER_BYTES];
  // Filled with a nonzero byte, so that a zero found after the text was put there and is not left
  // over from an empty buffer.
  std::memset(buf, 0xCC, sizeof buf);
  PutUnits(buf, u"A\u4E2DB");
  HidDevice::NarrowString(buf);
  // Four bytes, so the terminator is compared too. On a little-endian machine byte 3 held 0x4E,
  // the high half of U+4E2D, and must now be zero.
  EXPECT_EQ(0, std::memcmp(buf, "A?B", 4));
}

TEST(HidDeviceNarrow, UnitsBelow256KeepTheirValue) {
  std::uint8_t buf[16];
  // The values on both sides of the limit: 0xFF is the last that fits a byte, and 0x100 the first
  // that becomes a question mark, although its low byte is zero and would otherwise end the string
  // early.
  PutUnits(buf, u"\u00FF\u0100\u0001");
  HidDevice::NarrowString(buf);
  EXPECT_EQ(buf[0], 0xFF);
  EXPECT_EQ(buf[1], '?');
  EXPECT_EQ(buf[2], 0x01);
  EXPECT_EQ(buf[3], 0);
}

TEST(HidDeviceNarrow, EmptyStringStaysEmpty) {
  // The first unit is the terminator; the nonzero bytes after it must not be taken for text.
  std::uint8_t buf[4] = {0, 0, 0x41, 0x42};
  HidDevice::NarrowString(buf);
  EXPECT_EQ(buf[0], 0);
}

TEST(HidDeviceNarrow, FullBufferNarrowsEveryUnit) {
  std::uint8_t buf[device::DEVICE_STRING_BUFFER_BYTES];
  // One unit less than the buffer holds, so that with the zero from PutUnits it is filled to its
  // last byte.
  std::u16string s(device::DEVICE_STRING_BUFFER_BYTES / 2 - 1, u'\u4E2D');
  // Even positions get letters and odd ones keep U+4E2D. As i is even, the letters go a, c, e up
  // to y at 24 and start again with a at 26. A unit read from the wrong place would therefore show
  // up.
  for (std::size_t i = 0; i < s.size(); i += 2) s[i] = static_cast<char16_t>(u'a' + i % 26);
  PutUnits(buf, s);
  HidDevice::NarrowString(buf);
  for (std::size_t i = 0; i < s.size(); ++i)
    ASSERT_EQ(buf[i], i % 2 == 0 ? 'a' + i % 26 : '?') << i;
  // Narrowing halves the text, so the terminator moves from byte 2 * s.size() to byte s.size().
  EXPECT_EQ(buf[s.size()], 0);
}

// --- Reports ---------------------------------------------------------------

class HidDeviceReport : public testing::Test {
 protected:
  // Opens through HidDevice::Open itself, so the handle is one the fake knows. If that fails, the
  // fatal assertion keeps the test body from running.
  void SetUp() override {
    m_fake->interfaces = {Iface("p", kVid, kPid)};
    ASSERT_EQ(HidDevice::Open(m_handle, kVid, nullptr, kPid, nullptr), DeviceResult::Ok);
    // Drops what the search logged, so the tests can compare the whole list of calls with their
    // own transfers.
    m_fake->calls.clear();
  }
  ScopedFakeHid m_fake;
  DeviceHandle m_handle = INVALID_DEVICE_HANDLE;
};

TEST_F(HidDeviceReport, WriteKindsChooseTheCall) {
  const std::uint8_t report[4] = {2, 9, 8, 7};
  EXPECT_EQ(HidDevice::WriteReport(m_handle, ReportKind::Feature, report, 4), DeviceResult::Ok);
  // Three of the four bytes, to show that the length given decides what is sent and not the size
  // of the array.
  EXPECT_EQ(HidDevice::WriteReport(m_handle, ReportKind::Output, report, 3), DeviceResult::Ok);
  EXPECT_EQ(m_fake->calls, (std::vector<std::string>{"setfeature p", "write p"}));
  ASSERT_EQ(m_fake->sent.size(), 2u);
  // Byte 0, the report id, is sent along with the data in both kinds.
  EXPECT_EQ(m_fake->sent[0], (std::vector<std::uint8_t>{2, 9, 8, 7}));
  EXPECT_EQ(m_fake->sent[1], (std::vector<std::uint8_t>{2, 9, 8}));
}

TEST_F(HidDeviceReport, WrongWriteKindFailsWithoutTouchingTheDevice) {
  const std::uint8_t report[4] = {2, 0, 0, 0};
  EXPECT_EQ(HidDevice::WriteReport(m_handle, ReportKind::Input, report, 4), DeviceResult::Failed);
  // 0 and 4 are cast in to stand for kinds that do not exist; they must be refused just like
  // Input, which exists but cannot be written.
  EXPECT_EQ(HidDevice::WriteReport(m_handle, static_cast<ReportKind>(0), report, 4), DeviceResult::Failed);
  EXPECT_EQ(HidDevice::WriteReport(m_handle, static_cast<ReportKind>(4), report, 4), DeviceResult::Failed);
  EXPECT_TRUE(m_fake->calls.empty());
}

TEST_F(HidDeviceReport, WrongReadKindFailsButStoresTheId) {
  // 2 is a kind that cannot be read, and 0 and 4 are no kinds at all.
  for (int kind : {2, 0, 4}) {
    std::uint8_t buf[8] = {0xAA, 0xAA};
    std::size_t length = 8;
    EXPECT_EQ(HidDevice::ReadReport(m_handle, static_cast<ReportKind>(kind), 7, buf, length),
              DeviceResult::Failed);
    // The id goes into byte 0 before the kind is checked, so a refused read still changes the
    // buffer there. The next byte and the length keep their values.
    EXPECT_EQ(buf[0], 7);
    EXPECT_EQ(buf[1], 0xAA);
    EXPECT_EQ(length, 8u);
  }
  EXPECT_TRUE(m_fake->calls.empty());
}

TEST_F(HidDeviceReport, FeatureReadKeepsTheLengthAndSendsTheId) {
  // The length stays at 68 although two bytes came, so for a feature report the caller cannot
  // learn from it how much was answered.
  m_fake->answer = {0x11, 0x22};  // fewer bytes than asked for
  std::uint8_t buf[68] = {};
  std::size_t length = sizeof buf;
  EXPECT_EQ(HidDevice::ReadReport(m_handle, ReportKind::Feature, 2, buf, length), DeviceResult::Ok);
  EXPECT_EQ(length, 68u);
  ASSERT_EQ(m_fake->requests.size(), 1u);
  EXPECT_EQ(m_fake->requests[0].size(), 68u);
  // The request is the caller's buffer as handed to the platform, with the id in byte 0; the
  // answer then overwrites that id.
  EXPECT_EQ(m_fake->requests[0][0], 2);
  EXPECT_EQ(buf[0], 0x11);  // the answer's byte 0 is payload
  EXPECT_EQ(m_fake->calls, std::vector<std::string>{"getfeature p"});
}

TEST_F(HidDeviceReport, InputReadSetsTheLengthToTheCount) {
  m_fake->answer = {5, 6, 7};
  // The count the platform reports. It replaces the 65 passed in, so here length goes in as the
  // room in the buffer and comes out as the bytes received.
  m_fake->inputGot = 3;
  std::uint8_t buf[65] = {};
  std::size_t length = sizeof buf;
  EXPECT_EQ(HidDevice::ReadReport(m_handle, ReportKind::Input, 5, buf, length), DeviceResult::Ok);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(m_fake->requests.at(0)[0], 5);
  EXPECT_EQ(m_fake->calls, std::vector<std::string>{"read p"});
}

TEST_F(HidDeviceReport, PlatformFailureIsFiveAndLengthStays) {
  m_fake->transfersSucceed = false;
  // A count is set although the transfer fails, so a length of 1 below would mean that it was
  // taken over without looking at the result.
  m_fake->inputGot = 1;
  std::uint8_t buf[16] = {};
  std::size_t length = sizeof buf;
  EXPECT_EQ(HidDevice::ReadReport(m_handle, ReportKind::Input, 1, buf, length), DeviceResult::Failed);
  EXPECT_EQ(length, 16u);
  // Uses the length the failed input read left at 16. Both reads and both writes must turn a
  // platform failure into the same Failed.
  EXPECT_EQ(HidDevice::ReadReport(m_handle, ReportKind::Feature, 1, buf, length), DeviceResult::Failed);
  EXPECT_EQ(HidDevice::WriteReport(m_handle, ReportKind::Feature, buf, 16), DeviceResult::Failed);
  EXPECT_EQ(HidDevice::WriteReport(m_handle, ReportKind::Output, buf, 16), DeviceResult::Failed);
}

}  // namespace
}  // namespace tavro
