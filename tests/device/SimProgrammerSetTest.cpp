// SPDX-License-Identifier: GPL-3.0-or-later
// Several simulated programmers in one backend: the list syntax, their
// paths, and a socket file that changes the chip while the set runs.
#include "device/sim/SimProgrammerSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/ScratchFolder.h"
#include "device/DeviceChoice.h"
#include "device/HidBackend.h"
#include "device/Programmer.h"

using namespace tavro::device;
using namespace tavro::device::sim;

namespace tavro::test {
namespace {

// Checks that one text can describe several simulated programmers and that each then acts as a
// device of its own. ParseSimSetupList turns the text into SimEntry records,
// SimProgrammerSet::Create builds the set from them, and the helpers Paths and Ident look at the
// set by listing it and by a full open, select and identify. The socket file tests rewrite a file
// between such calls, so the order of their steps matters. The last test goes through
// SelectHidBackend instead.
struct ListCase {
  const char* text;
  std::vector<std::string> files;  // each programmer's FILE
  // Same length as files, as is socketFiles: the test checks only the size of files and then
  // indexes all three with one counter.
  std::vector<SimSocket> sockets;
  std::vector<std::string> socketFiles;
};

class SimListGood : public testing::TestWithParam<ListCase> {};

TEST_P(SimListGood, Parses) {
  const ListCase& c = GetParam();
  std::vector<SimEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseSimSetupList(c.text, entries, error)) << error;
  // Stops here on a wrong count, because the loop below would index past the end of the expected
  // vectors.
  ASSERT_EQ(entries.size(), c.files.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].setup.file, c.files[i]) << i;
    EXPECT_EQ(entries[i].setup.socket, c.sockets[i]) << i;
    EXPECT_EQ(entries[i].socketFile, c.socketFiles[i]) << i;
  }
}

// In 24C16:x;;;none the semicolons pair up from the left: the first two make the ';' of the name
// x; and the third separates the programmers.
INSTANTIATE_TEST_SUITE_P(
    Lists, SimListGood,
    testing::Values(
        ListCase{"24C16:a.bin;24C16:b.bin;absent", {"a.bin", "b.bin", ""},
                 {SimSocket::Chip, SimSocket::Chip, SimSocket::Absent}, {"", "", ""}},
        // A ';' of a file name is written twice; a trailing one too.
        ListCase{"24C16:x;;y.bin;none", {"x;y.bin", ""}, {SimSocket::Chip, SimSocket::Empty}, {"", ""}},
        ListCase{"24C16:x;;;none", {"x;", ""}, {SimSocket::Chip, SimSocket::Empty}, {"", ""}},
        // Each programmer has options of its own; socket= is the list's own.
        ListCase{"24C02,fail-at=3,socket=s1.txt;none,socket=C:\\s2.txt,latency-us=5", {"", ""},
                 {SimSocket::Chip, SimSocket::Empty}, {"s1.txt", "C:\\s2.txt"}},
        ListCase{"none,socket=s.txt", {""}, {SimSocket::Empty}, {"s.txt"}}));

TEST(SimList, BadPartsNameTheProgrammer) {
  // Programmers are numbered from 1, and a separator with nothing on one side still counts as a
  // programmer: 24C16; fails at number 2, ;24C16 at number 1.
  const std::pair<const char*, const char*> cases[] = {
      {"24C16;", "empty programmer description in --simulate (programmer 2)"},
      {";24C16", "empty programmer description in --simulate (programmer 1)"},
      {"24C16;24C99", "unknown chip '24C99' in --simulate (programmer 2)"},
      {"24C16;24C16,fail-at=0", "bad value for fail-at: '0' in --simulate (programmer 2)"},
      {"none,socket=a,socket=b", "option socket given twice in --simulate"},
      {"none,socket=", "missing value for socket in --simulate"},
  };
  for (const auto& [text, message] : cases) {
    std::vector<SimEntry> entries;
    std::string error;
    EXPECT_FALSE(ParseSimSetupList(text, entries, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << ": " << error;
  }
}

TEST(SimList, OnlyListsNeedTheListForm) {
  EXPECT_FALSE(IsSimSetupList("24C16:a.bin,fail-at=3"));
  EXPECT_TRUE(IsSimSetupList("24C16;24C02"));
  EXPECT_TRUE(IsSimSetupList("none,socket=s.txt"));
}

// Reports a bad text with EXPECT and may then return null, since ASSERT cannot be used in a
// function that returns a value; callers assert the result before using it.
std::unique_ptr<SimProgrammerSet> MakeSet(const std::string& text) {
  std::vector<SimEntry> entries;
  std::string error;
  EXPECT_TRUE(ParseSimSetupList(text, entries, error)) << error;
  auto set = SimProgrammerSet::Create(entries, error);
  EXPECT_TRUE(set) << error;
  return set;
}

std::vector<std::string> Paths(SimProgrammerSet& set) {
  std::vector<tavro::platform::hid::HidInterfaceInfo> infos;
  EXPECT_TRUE(set.Enumerate(infos));
  std::vector<std::string> out;
  for (const auto& i : infos) out.push_back(i.path);
  return out;
}

// The chip's identification through the set at path; -1 when it does not open.
int Ident(SimProgrammerSet& set, const std::string& path) {
  DeviceHandle h;
  if (HidDevice::Open(ProgrammerLink{&set, path}, h, PROGRAMMER_VENDOR_ID, nullptr, PROGRAMMER_PRODUCT_ID,
                      nullptr) != DeviceResult::Ok)
    return -1;
  std::int8_t code = 0;
  // A failed select skips the identify. Codes are signed, so ident=0xFE or 0xFF would look like
  // the -2 and -1 used here for failures.
  const bool ok = Programmer::SelectChip(h, 1) == DeviceResult::Ok && Programmer::Identify(h, code) == DeviceResult::Ok;
  HidDevice::Close(h);
  return ok ? code : -2;
}

// Numbers follow the position in the list and count the absent one, so the third keeps number 3.
// With several programmers the plain path without a number does not open.
TEST(SimProgrammerSet, EachProgrammerAtItsOwnPathAnAbsentOneUnlisted) {
  auto set = MakeSet("24C16;absent;24C02,ident=0x42");
  ASSERT_TRUE(set);
  EXPECT_EQ(Paths(*set), (std::vector<std::string>{"sim:programmer:1", "sim:programmer:3"}));
  EXPECT_EQ(Ident(*set, "sim:programmer:1"), 4);
  EXPECT_EQ(Ident(*set, "sim:programmer:2"), -1);
  EXPECT_EQ(Ident(*set, "sim:programmer:3"), 0x42);
  EXPECT_EQ(Ident(*set, "sim:programmer"), -1);
}

// The open still works; the first transfer, the select, then removes programmer 1, hence -2 and
// not -1. Programmer 2 keeps its number afterwards.
TEST(SimProgrammerSet, ProgrammersKeepTheirOwnFailures) {
  auto set = MakeSet("24C16,unplug-at=1;24C16");
  ASSERT_TRUE(set);
  EXPECT_EQ(Ident(*set, "sim:programmer:1"), -2);
  EXPECT_EQ(Ident(*set, "sim:programmer:2"), 4);
  EXPECT_EQ(Paths(*set), std::vector<std::string>{"sim:programmer:2"});
}

class SimSocketFile : public ScratchFolderTest {
 protected:
  SimSocketFile() : ScratchFolderTest("simsocket") {}
  void Socket(const std::string& text) {
    // By rename, as a script should: the simulator never reads half a text.
    { std::ofstream(P("s.tmp")) << text << "\n"; }
    // The inner block has closed the stream by now, so the whole text is in s.tmp before it takes
    // the name that the simulator reads.
    std::filesystem::rename(P("s.tmp"), P("s.txt"));
  }
};

TEST_F(SimSocketFile, TheChipInTheSocketFollowsTheFile) {
  auto set = MakeSet("none,socket=" + P("s.txt").string());
  ASSERT_TRUE(set);
  // A list of one keeps the plain path; no file is an empty socket.
  EXPECT_EQ(Paths(*set), std::vector<std::string>{"sim:programmer"});
  EXPECT_EQ(Ident(*set, "sim:programmer"), 0);
  Socket("24C02");
  EXPECT_EQ(Ident(*set, "sim:programmer"), 1);
  Socket("24C128,ident=9");
  EXPECT_EQ(Ident(*set, "sim:programmer"), 9);
  Socket("absent");
  EXPECT_TRUE(Paths(*set).empty());
  // A text that does not read leaves the chip that was there.
  Socket("24C99");
  // Still absent, since that was the state before the unreadable text; a fallback to an empty
  // socket would list the programmer here.
  EXPECT_TRUE(Paths(*set).empty());
  Socket("none");
  EXPECT_EQ(Ident(*set, "sim:programmer"), 0);
}

// Only a new open picks up a changed file: h was opened on a 24C16 and still identifies as 4 after
// the 24C02 went in.
TEST_F(SimSocketFile, AHandleKeepsTheChipItWasOpenedOn) {
  auto set = MakeSet("none,socket=" + P("s.txt").string());
  ASSERT_TRUE(set);
  Socket("24C16");
  DeviceHandle h;
  ASSERT_EQ(HidDevice::Open(ProgrammerLink{set.get(), "sim:programmer"}, h, PROGRAMMER_VENDOR_ID, nullptr,
                            PROGRAMMER_PRODUCT_ID, nullptr),
            DeviceResult::Ok);
  Socket("24C02");
  EXPECT_EQ(Ident(*set, "sim:programmer"), 1);  // a new open sees the new chip
  std::int8_t code = 0;
  ASSERT_EQ(Programmer::SelectChip(h, 3), DeviceResult::Ok);
  ASSERT_EQ(Programmer::Identify(h, code), DeviceResult::Ok);
  EXPECT_EQ(code, 4);
  HidDevice::Close(h);
}

TEST(SimListBackend, ASingleSimKeepsItsPlainPath) {
  auto previous = InstallHidPlatform(nullptr);
  std::string error;
  ASSERT_TRUE(SelectHidBackend("24C16", error)) << error;
  EXPECT_EQ(ProgrammerPaths(), std::vector<std::string>{SimProgrammer::kPath});
  ASSERT_TRUE(SelectHidBackend("24C16;24C02", error)) << error;
  EXPECT_EQ(ProgrammerPaths(), (std::vector<std::string>{"sim:programmer:1", "sim:programmer:2"}));
  EXPECT_FALSE(SelectHidBackend("24C16;bogus", error));
  EXPECT_NE(error.find("unknown chip 'bogus' in --simulate (programmer 2)"), std::string::npos) << error;
  InstallHidPlatform(std::move(previous));
}

}  // namespace
}  // namespace tavro::test
