// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Programmer.h"

#include <gtest/gtest.h>

#include <numeric>

#include "device/FakeHidPlatform.h"

using namespace tavro::device;

namespace tavro {
namespace {

using test::ScopedFakeHid;

// Checks the byte layout of the programmer's feature reports against a fake HID platform, which
// records what is sent and requested and answers with bytes chosen by the test. The fixture lists
// one fake interface with the programmer's ids and opens it through HidDevice, so the tests use a
// handle obtained the normal way. Tests then call Programmer with that handle and compare the
// recorded reports or the returned values.
class ProgrammerTest : public testing::Test {
 protected:
  void SetUp() override {
    test::FakeInterface f;
    f.path = "p";
    f.vendorId = device::PROGRAMMER_VENDOR_ID;
    f.productId = device::PROGRAMMER_PRODUCT_ID;
    m_fake->interfaces = {f};
    ASSERT_EQ(HidDevice::Open(m_handle, device::PROGRAMMER_VENDOR_ID, nullptr, device::PROGRAMMER_PRODUCT_ID, nullptr),
              DeviceResult::Ok);
    // Opening leaves its own entries in the log; clearing them lets a test compare the whole list
    // with just its own transfers.
    m_fake->calls.clear();
  }
  ScopedFakeHid m_fake;
  DeviceHandle m_handle = INVALID_DEVICE_HANDLE;
};

TEST_F(ProgrammerTest, SelectChipSendsSixteenBytesWithUnusedZero) {
  for (std::uint8_t type : {0, 6}) {
    // Drops the previous round's report so that exactly one is expected; calls is left to grow and
    // is checked for both rounds after the loop.
    m_fake->sent.clear();
    ASSERT_EQ(Programmer::SelectChip(m_handle, type), DeviceResult::Ok);
    std::vector<std::uint8_t> expected(16, 0);
    expected[0] = 1;
    expected[1] = type;
    ASSERT_EQ(m_fake->sent.size(), 1u);
    EXPECT_EQ(m_fake->sent[0], expected);
  }
  EXPECT_EQ(m_fake->calls, (std::vector<std::string>{"setfeature p", "setfeature p"}));
}

// The report is 68 bytes: id 2, the block number, two zero bytes, then 64 data bytes from offset
// 4. Block 255 is the largest number the single byte can carry.
TEST_F(ProgrammerTest, WriteBlockCarriesBlockNumberAndData) {
  std::uint8_t source[64];
  std::iota(source, source + 64, 0x40);
  ASSERT_EQ(Programmer::WriteBlock(m_handle, 255, source), DeviceResult::Ok);
  ASSERT_EQ(m_fake->sent.size(), 1u);
  const std::vector<std::uint8_t>& r = m_fake->sent[0];
  ASSERT_EQ(r.size(), 68u);
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[1], 255);
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(r[3], 0);
  EXPECT_EQ(std::vector<std::uint8_t>(r.begin() + 4, r.end()),
            std::vector<std::uint8_t>(source, source + 64));
}

struct IdentCase {
  std::uint8_t answer;
  std::int8_t code;
};

class ProgrammerIdentify : public ProgrammerTest, public testing::WithParamInterface<IdentCase> {};

TEST_P(ProgrammerIdentify, ReadsTheCodeAsSignedByteZero) {
  // The answer's code sits in byte 0, where the request had its id; the 0x55 filler exposes a read
  // from any other offset.
  m_fake->answer = {GetParam().answer, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
  std::int8_t code = 99;
  ASSERT_EQ(Programmer::Identify(m_handle, code), DeviceResult::Ok);
  EXPECT_EQ(code, GetParam().code);
  ASSERT_EQ(m_fake->requests.size(), 1u);
  EXPECT_EQ(m_fake->requests[0].size(), 8u);
  EXPECT_EQ(m_fake->requests[0][0], 1);
}

// The byte is reinterpreted as two's complement, so 0x7F stays 127 while 0x80 becomes -128 and
// 0xFF becomes -1.
INSTANTIATE_TEST_SUITE_P(Programmer, ProgrammerIdentify,
                         testing::Values(IdentCase{0, 0}, IdentCase{1, 1}, IdentCase{7, 7},
                                         IdentCase{8, 8}, IdentCase{0x7F, 127},
                                         IdentCase{0x80, -128}, IdentCase{0xFF, -1}));

TEST_F(ProgrammerTest, ReadBlockTakesOffsetsZeroToFifteen) {
  // Data starts at offset 0 of the answer, with no header to skip as in the write report; 0xEE
  // marks the 52 bytes that must not be copied.
  m_fake->answer.assign(68, 0xEE);
  std::iota(m_fake->answer.begin(), m_fake->answer.begin() + 16, 0xA0);
  std::uint8_t dest[17];
  // A guard byte just behind the 16 that ReadBlock may fill.
  dest[16] = 0x77;
  ASSERT_EQ(Programmer::ReadBlock(m_handle, dest), DeviceResult::Ok);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dest[i], 0xA0 + i) << i;
  EXPECT_EQ(dest[16], 0x77) << "wrote past the 16 bytes";
  ASSERT_EQ(m_fake->requests.size(), 1u);
  EXPECT_EQ(m_fake->requests[0].size(), 68u);
  EXPECT_EQ(m_fake->requests[0][0], 2);
}

TEST_F(ProgrammerTest, ShortAnswerNeverYieldsStaleBytes) {
  m_fake->answer = {0x42};  // the device filled only byte 0
  std::uint8_t dest[16];
  // 0xCC in the destination shows that the zeros expected below were really written by ReadBlock
  // and not left over.
  std::fill(dest, dest + 16, 0xCC);
  ASSERT_EQ(Programmer::ReadBlock(m_handle, dest), DeviceResult::Ok);
  EXPECT_EQ(dest[0], 0x42);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(dest[i], 0) << i;
  // And the request itself went out zeroed after the id.
  for (std::size_t i = 1; i < m_fake->requests[0].size(); ++i) EXPECT_EQ(m_fake->requests[0][i], 0);
}

// Results are assigned only after a successful transfer, so the caller's 42 and 9 must survive the
// failures.
TEST_F(ProgrammerTest, FailedTransfersReportFiveAndLeaveResultsAlone) {
  m_fake->transfersSucceed = false;
  std::int8_t code = 42;
  std::uint8_t dest[16] = {9};
  std::uint8_t source[64] = {};
  EXPECT_EQ(Programmer::SelectChip(m_handle, 1), DeviceResult::Failed);
  EXPECT_EQ(Programmer::Identify(m_handle, code), DeviceResult::Failed);
  EXPECT_EQ(code, 42);
  EXPECT_EQ(Programmer::ReadBlock(m_handle, dest), DeviceResult::Failed);
  EXPECT_EQ(dest[0], 9);
  EXPECT_EQ(Programmer::WriteBlock(m_handle, 0, source), DeviceResult::Failed);
}

}  // namespace
}  // namespace tavro
