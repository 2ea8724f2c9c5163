// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/sim/SimSetup.h"

#include <gtest/gtest.h>

using namespace tavro::device;
using namespace tavro::device::sim;

namespace tavro::test {
namespace {

// Runs ParseSimSetup over tables of setup texts: a chip name, none or absent, then an optional
// colon and file, then options separated by commas. Accepted texts are compared field by field
// with the parsed setup. Rejected ones must name the faulty part and its source and leave the
// caller's setup unchanged. Single tests at the end cover the write-protect flag, the source name
// and the capacity.
struct GoodCase {
  const char* text;
  SimSocket socket;
  std::uint8_t chipType;
  const char* file;
  // 0 means the option was not given; the parser refuses fail-at=0, so the two cannot be confused.
  std::uint64_t failAt, unplugAt;
  int ident;  // -1: none
  std::uint64_t latencyUs;
};

class SimSetupGood : public testing::TestWithParam<GoodCase> {};

// The error starts with old text to show that a successful parse clears it.
TEST_P(SimSetupGood, Parses) {
  const GoodCase& c = GetParam();
  device::sim::SimSetup spec;
  std::string error = "stale";
  ASSERT_TRUE(device::sim::ParseSimSetup(c.text, spec, error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(spec.socket, c.socket);
  // The chip type has a meaning only with a chip in the socket, so it is not compared for the
  // other kinds.
  if (c.socket == SimSocket::Chip) {
    EXPECT_EQ(spec.chipType, c.chipType);
  }
  EXPECT_EQ(spec.file, c.file);
  EXPECT_EQ(spec.failAt, c.failAt);
  EXPECT_EQ(spec.unplugAt, c.unplugAt);
  // Presence is checked apart from the value, because ident=0 is a valid setting and differs from
  // no ident.
  EXPECT_EQ(spec.ident.has_value(), c.ident >= 0);
  if (c.ident >= 0 && spec.ident) {
    EXPECT_EQ(*spec.ident, c.ident);
  }
  EXPECT_EQ(spec.latencyUs, c.latencyUs);
}

INSTANTIATE_TEST_SUITE_P(
    SimSetup, SimSetupGood,
    testing::Values(
        GoodCase{"24C02", device::sim::SimSocket::Chip, 0, "", 0, 0, -1, 0},
        GoodCase{"24c128", device::sim::SimSocket::Chip, 6, "", 0, 0, -1, 0},
        GoodCase{"24C16:chip.bin", device::sim::SimSocket::Chip, 3, "chip.bin", 0, 0, -1, 0},
        GoodCase{"24C04:C:\\dumps\\a b.bin", device::sim::SimSocket::Chip, 1, "C:\\dumps\\a b.bin", 0, 0, -1, 0},
        GoodCase{"none", device::sim::SimSocket::Empty, 0, "", 0, 0, -1, 0},
        GoodCase{"NONE,ident=3", device::sim::SimSocket::Empty, 0, "", 0, 0, 3, 0},
        GoodCase{"Absent", device::sim::SimSocket::Absent, 0, "", 0, 0, -1, 0},
        GoodCase{"24C64:x,fail-at=3,unplug-at=10,ident=0x80,latency-us=250", device::sim::SimSocket::Chip, 5, "x",
                 3, 10, 0x80, 250},
        GoodCase{"24C32,latency-us=0,ident=0", device::sim::SimSocket::Chip, 4, "", 0, 0, 0, 0},
        GoodCase{"24C08,ident=255", device::sim::SimSocket::Chip, 2, "", 0, 0, 255, 0},
        GoodCase{"24C08,ident=0XfF", device::sim::SimSocket::Chip, 2, "", 0, 0, 255, 0},
        GoodCase{"24C02,fail-at=18446744073709551615", device::sim::SimSocket::Chip, 0, "",
                 18446744073709551615ull, 0, -1, 0}));

// A text that must be refused and the part of the message that identifies why.
struct BadCase {
  const char* text;
  const char* message;  // must appear in the error
};

class SimSetupBad : public testing::TestWithParam<BadCase> {};

TEST_P(SimSetupBad, NamesTheBadPart) {
  device::sim::SimSetup spec;
  // A marker that shows whether a failed parse wrote to the caller's setup.
  spec.file = "untouched";
  std::string error;
  EXPECT_FALSE(device::sim::ParseSimSetup(GetParam().text, spec, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
  // No source name is passed, so the message must use the default, --simulate.
  EXPECT_NE(error.find("in --simulate"), std::string::npos) << error;
  EXPECT_EQ(spec.file, "untouched") << "spec changed on error";
}

// Counts must fit in 64 bits: 18446744073709551616 is 2^64, one more than the largest accepted
// value. Option names are case sensitive, unlike chip names, and spaces are not trimmed.
// Hexadecimal works for ident but not for unplug-at. A doubled or trailing comma is an empty
// option.
INSTANTIATE_TEST_SUITE_P(
    SimSetup, SimSetupBad,
    testing::Values(BadCase{"", "empty"},
                    BadCase{"24C03", "unknown chip '24C03'"},
                    BadCase{"24C256", "unknown chip '24C256'"},
                    BadCase{" 24C02", "unknown chip ' 24C02'"},
                    BadCase{":x.bin", "missing chip"},
                    BadCase{",ident=1", "missing chip"},
                    BadCase{"24C02:", "empty file name"},
                    BadCase{"none:f.bin", "takes no file"},
                    BadCase{"absent:f.bin", "takes no file"},
                    BadCase{"24C02,foo", "unknown option 'foo'"},
                    BadCase{"24C02,foo=1", "unknown option 'foo'"},
                    BadCase{"24C02,Fail-at=1", "unknown option 'Fail-at'"},
                    BadCase{"24C02,fail-at=x", "bad value for fail-at: 'x'"},
                    BadCase{"24C02,fail-at=0", "bad value for fail-at: '0'"},
                    BadCase{"24C02,fail-at=", "bad value for fail-at: ''"},
                    BadCase{"24C02,fail-at", "missing value for fail-at"},
                    BadCase{"24C02,fail-at=18446744073709551616", "bad value for fail-at"},
                    BadCase{"24C02,unplug-at=-1", "bad value for unplug-at: '-1'"},
                    BadCase{"24C02,unplug-at=0x10", "bad value for unplug-at: '0x10'"},
                    BadCase{"24C02,ident=256", "bad value for ident: '256'"},
                    BadCase{"24C02,ident=0x100", "bad value for ident: '0x100'"},
                    BadCase{"24C02,ident=0x", "bad value for ident: '0x'"},
                    BadCase{"24C02,ident= 1", "bad value for ident: ' 1'"},
                    BadCase{"24C02,latency-us=1.5", "bad value for latency-us: '1.5'"},
                    BadCase{"24C02,latency-us=99999999999", "bad value for latency-us"},
                    BadCase{"24C02,,ident=1", "empty option"},
                    BadCase{"24C02,", "empty option"},
                    BadCase{"24C02,ident=1,ident=2", "ident given twice"},
                    BadCase{"24C02,write-protect,write-protect", "write-protect given twice"},
                    BadCase{"24C02,write-protect=1", "write-protect takes no value"}));

TEST(SimSetupFlags, WriteProtectIsAFlagBesideTheOthers) {
  device::sim::SimSetup spec;
  std::string error;
  ASSERT_TRUE(device::sim::ParseSimSetup("24C16:c.bin,write-protect,ident=4", spec, error)) << error;
  EXPECT_TRUE(spec.writeProtect);
  EXPECT_EQ(spec.ident, 4);
  // The same object is parsed into again, so a flag left from the first text would show; a
  // successful parse replaces the whole setup.
  ASSERT_TRUE(device::sim::ParseSimSetup("24C16", spec, error)) << error;
  EXPECT_FALSE(spec.writeProtect);
}

TEST(SimSetup, ErrorNamesWhereTheTextCameFrom) {
  device::sim::SimSetup spec;
  std::string error;
  // The fourth argument replaces --simulate in the message, so a user can tell which setting to
  // correct.
  EXPECT_FALSE(device::sim::ParseSimSetup("24C99", spec, error, "TAVRO_SIMULATE"));
  EXPECT_NE(error.find("unknown chip '24C99' in TAVRO_SIMULATE"), std::string::npos) << error;
}

TEST(SimSetup, CapacityIsTheChipInTheSocket) {
  device::sim::SimSetup spec;
  std::string error;
  ASSERT_TRUE(device::sim::ParseSimSetup("24C128", spec, error));
  EXPECT_EQ(spec.Capacity(), 16384u);
  ASSERT_TRUE(device::sim::ParseSimSetup("none", spec, error));
  // An empty socket holds nothing, so code that wraps addresses at the capacity must not divide by
  // this value.
  EXPECT_EQ(spec.Capacity(), 0u);
}

}  // namespace
}  // namespace tavro::test
