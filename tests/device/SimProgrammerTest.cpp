// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/sim/SimProgrammer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

#include "device/Programmer.h"
#include "device/HidBackend.h"
#if defined(_WIN32)
#include "windows/PosixCompat.h"  // setenv, unsetenv, mkdtemp

#endif

using namespace tavro::device;
using namespace tavro::device::sim;

namespace tavro::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh directory per test, removed afterwards.
class TempDir {
 public:
  // Runs a simulated programmer through the same device layer that real operations use and
  // compares the results with its memory, its transfer log and the chip file on disk.
  // SimTest::Install parses a setup text and makes the simulator the current platform;
  // OpenProgrammer must follow, because ReadChip and WriteChip use the handle it stores. The
  // failure options count transfers, so in those tests each added call shifts the outcome. The
  // SimBackend tests check how SelectHidBackend picks between its argument, the environment and
  // the native platform, and both fixtures put the earlier platform back.
  TempDir() {
    fs::create_directories(TAVRO_TEST_TMP);
    std::string pattern = std::string(TAVRO_TEST_TMP) + "/simXXXXXX";
    // mkdtemp writes the chosen name over the six X in place, so pattern holds the real path
    // afterwards.
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    m_path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  // Only builds the path; the file need not exist, and several tests rely on it being missing.
  std::string File(const char* name) const { return (fs::path(m_path) / name).string(); }

 private:
  std::string m_path;
};

// A file that cannot be opened gives an empty result, which then fails the comparison in the test.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Within 256 bytes all values differ, as 7 is odd, and i >> 8 shifts each further page by one:
// with seed 0, byte 0 is 0 but byte 256 is 1792 + 1, which is 1 modulo 256. A read that wraps at
// the wrong place therefore shows.
Bytes Pattern(std::size_t n, unsigned seed = 0) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed + (i >> 8));
  return b;
}

// Installs a simulated programmer for one test and talks to it through the
// device layer, as the operations do.
class SimTest : public testing::Test {
 protected:
  ~SimTest() override {
    // The handle belongs to the simulator, so it is closed before the earlier platform takes its
    // place.
    if (m_handle != device::INVALID_DEVICE_HANDLE) HidDevice::Close(m_handle);
    device::InstallHidPlatform(std::move(m_previous));
  }

  SimProgrammer& Install(const std::string& text) {
    SimSetup spec;
    std::string error;
    EXPECT_TRUE(ParseSimSetup(text, spec, error)) << error;
    auto sim = SimProgrammer::Create(spec, error);
    EXPECT_NE(sim, nullptr) << error;
    // Taken before the move: the installed platform owns the simulator and m_sim only points at
    // it.
    m_sim = sim.get();
    auto old = InstallHidPlatform(std::move(sim));
    if (!m_previous) m_previous = std::move(old);
    return *m_sim;
  }

  DeviceHandle OpenProgrammer() {
    DeviceHandle h = INVALID_DEVICE_HANDLE;
    EXPECT_EQ(HidDevice::Open(h, PROGRAMMER_VENDOR_ID, nullptr, PROGRAMMER_PRODUCT_ID, nullptr),
              DeviceResult::Ok);
    // Remembered for ReadChip and WriteChip and for the close in the destructor. It holds only the
    // latest handle, so a test that opens twice closes the first itself.
    m_handle = h;
    return h;
  }

  // Sends no address: each ReadBlock goes on where the last one stopped, so a test that wants
  // address 0 again selects the chip first. The size must be a multiple of 16; a remainder would
  // stay zero in the result.
  Bytes ReadChip(std::size_t bytes) {
    Bytes out(bytes);
    for (std::size_t k = 0; k < bytes / 16; ++k) {
      EXPECT_EQ(Programmer::ReadBlock(m_handle, out.data() + 16 * k), DeviceResult::Ok) << k;
    }
    return out;
  }

  // Each block carries its number in one byte, so 256 blocks of 64, or 16384 bytes, are the most
  // it can address. A failing ASSERT leaves only this method, not the test that called it.
  void WriteChip(const Bytes& bytes) {
    for (unsigned block = 0; block < bytes.size() / 64; ++block) {
      ASSERT_EQ(Programmer::WriteBlock(m_handle, static_cast<std::uint8_t>(block), bytes.data() + 64 * block),
                DeviceResult::Ok)
          << block;
    }
  }

  SimProgrammer* m_sim = nullptr;
  DeviceHandle m_handle = INVALID_DEVICE_HANDLE;
  std::unique_ptr<HidPlatform> m_previous;
  TempDir m_tmp;
};

struct IdentCase {
  const char* sim;
  std::int8_t code;
};

class SimIdentify : public SimTest, public testing::WithParamInterface<IdentCase> {};

TEST_P(SimIdentify, AnswersTheRealChipWhateverIsSelected) {
  Install(GetParam().sim);
  const DeviceHandle h = OpenProgrammer();
  for (std::uint8_t selected : {0, 6}) {
    ASSERT_EQ(Programmer::SelectChip(h, selected), DeviceResult::Ok);
    std::int8_t code = 99;
    ASSERT_EQ(Programmer::Identify(h, code), DeviceResult::Ok);
    EXPECT_EQ(code, GetParam().code);
  }
}

// The ident option replaces the chip's own answer, even for an empty socket. The code comes back
// signed, so 0x80 reads as -128.
INSTANTIATE_TEST_SUITE_P(Sim, SimIdentify,
                         testing::Values(IdentCase{"24C02", 1}, IdentCase{"24C16", 4},
                                         IdentCase{"24C128", 7}, IdentCase{"none", 0},
                                         IdentCase{"24C04,ident=0", 0},
                                         IdentCase{"24C04,ident=0x80", -128},
                                         IdentCase{"24C04,ident=8", 8},
                                         IdentCase{"none,ident=2", 2}));

TEST_F(SimTest, SimReadReturnsConsecutiveBlocksAndWrapsAtTheRealCapacity) {
  const std::string file = m_tmp.File("c02.bin");
  const Bytes contents = Pattern(256);
  WriteAll(file, contents);
  Install("24C02:" + file);
  const DeviceHandle h = OpenProgrammer();
  // The selected type is the largest one, but the chip in the socket holds
  // 256 bytes: reading on wraps round to address 0.
  ASSERT_EQ(Programmer::SelectChip(h, 6), DeviceResult::Ok);
  const Bytes read = ReadChip(16384);
  // The 256 bytes come round 64 times in 16384; ASSERT stops at the first wrong byte instead of
  // reporting thousands.
  for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], contents[i % 256]) << i;
}

TEST_F(SimTest, SimChipReportRestartsReadingAtZero) {
  const std::string file = m_tmp.File("c.bin");
  WriteAll(file, Pattern(512));
  Install("24C04:" + file);
  const DeviceHandle h = OpenProgrammer();
  ASSERT_EQ(Programmer::SelectChip(h, 1), DeviceResult::Ok);
  // Moves the read position to 48. Without the restart by the second select the next block would
  // begin with byte 48, which is 80 in the pattern, not 0.
  ReadChip(48);
  ASSERT_EQ(Programmer::SelectChip(h, 1), DeviceResult::Ok);
  const Bytes contents = Pattern(512);
  EXPECT_EQ(ReadChip(16), Bytes(contents.begin(), contents.begin() + 16));
}

TEST_F(SimTest, SimFetchedReportsCarryNothingBeyondTheirFields) {
  SimProgrammer& sim = Install("24C02");
  const DeviceHandle h = OpenProgrammer();
  std::uint8_t data[68];
  // Filled with a value that the expected answers do not contain, so a byte the simulator leaves
  // untouched shows. Byte 0 carries the report number in; for report 2 the chip's data then takes
  // its place.
  std::fill(data, data + 68, 0xCC);
  data[0] = 2;
  ASSERT_TRUE(sim.GetFeature(h.id, data, 68));
  EXPECT_EQ(Bytes(data, data + 16), Bytes(16, 0xFF));
  EXPECT_EQ(Bytes(data + 16, data + 68), Bytes(52, 0));
  std::fill(data, data + 8, 0xCC);
  data[0] = 1;
  ASSERT_TRUE(sim.GetFeature(h.id, data, 8));
  EXPECT_EQ(Bytes(data, data + 8), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
  data[0] = 3;  // no such report
  EXPECT_FALSE(sim.GetFeature(h.id, data, 8));
}

TEST_F(SimTest, SimWriteStoresBlocksAndReadsThemBack24C128) {
  Install("24C128");
  const DeviceHandle h = OpenProgrammer();
  ASSERT_EQ(Programmer::SelectChip(h, 6), DeviceResult::Ok);
  const Bytes image = Pattern(16384, 3);
  WriteChip(image);  // blocks 0 .. 255
  EXPECT_EQ(m_sim->Memory(), image);
  ASSERT_EQ(Programmer::SelectChip(h, 6), DeviceResult::Ok);
  EXPECT_EQ(ReadChip(16384), image);  // 1024 data reports
  const auto transfers = m_sim->Transfers();
  // Entry 0 is the select and entries 1 to 256 are the writes, so index 256 is block 255, whose
  // number is in byte 1.
  ASSERT_GE(transfers.size(), 1 + 256u);
  EXPECT_EQ(transfers[256].bytes.at(1), 255) << "last block sent";
}

TEST_F(SimTest, SimWriteWrapsAtTheRealCapacity) {
  Install("24C02");
  const DeviceHandle h = OpenProgrammer();
  ASSERT_EQ(Programmer::SelectChip(h, 6), DeviceResult::Ok);
  const Bytes block = Pattern(64, 9);
  ASSERT_EQ(Programmer::WriteBlock(h, 5, block.data()), DeviceResult::Ok);  // 320 -> 64
  Bytes expected(256, 0xFF);
  std::copy(block.begin(), block.end(), expected.begin() + 64);
  EXPECT_EQ(m_sim->Memory(), expected);
}

TEST_F(SimTest, SimFilePersistsAcrossInstances) {
  const std::string file = m_tmp.File("persist.bin");
  ASSERT_FALSE(fs::exists(file));
  Install("24C08:" + file);
  device::DeviceHandle h = OpenProgrammer();
  ASSERT_EQ(Programmer::SelectChip(h, 2), DeviceResult::Ok);
  EXPECT_EQ(ReadChip(1024), Bytes(1024, 0xFF)) << "missing file reads as erased";

  const Bytes block = Pattern(64, 1);
  ASSERT_EQ(Programmer::WriteBlock(h, 3, block.data()), DeviceResult::Ok);
  Bytes expected(1024, 0xFF);
  std::copy(block.begin(), block.end(), expected.begin() + 192);
  EXPECT_EQ(ReadAll(file), expected) << "file created at full size after the first block";
  // The first simulator's handle is closed before the second one is installed, and m_handle is
  // cleared so that nothing closes it twice.
  HidDevice::Close(h);
  m_handle = device::INVALID_DEVICE_HANDLE;

  Install("24C08:" + file);  // a later run
  h = OpenProgrammer();
  ASSERT_EQ(Programmer::SelectChip(h, 2), DeviceResult::Ok);
  EXPECT_EQ(ReadChip(1024), expected);
}

TEST_F(SimTest, SimShortFileFillsWithFFAndGrowsOnWrite) {
  const std::string file = m_tmp.File("short.bin");
  const Bytes head = Pattern(10);
  WriteAll(file, head);
  Install("24C02:" + file);
  Bytes expected(256, 0xFF);
  std::copy(head.begin(), head.end(), expected.begin());
  // Ten bytes from the file, then 246 of 0xFF. The write of block 2 later brings the file to the
  // full 256 bytes, not just to the end of that block at 192.
  EXPECT_EQ(m_sim->Memory(), expected);

  const DeviceHandle h = OpenProgrammer();
  const Bytes block = Pattern(64, 5);
  ASSERT_EQ(Programmer::WriteBlock(h, 2, block.data()), DeviceResult::Ok);
  std::copy(block.begin(), block.end(), expected.begin() + 128);
  EXPECT_EQ(ReadAll(file), expected);
}

// The simulator uses the first 256 bytes; the other 100 belong to the file and must survive a
// write-back, so the file cannot simply be replaced by the chip's memory.
TEST_F(SimTest, SimLongFileKeepsItsTail) {
  const std::string file = m_tmp.File("long.bin");
  const Bytes contents = Pattern(256 + 100);
  WriteAll(file, contents);
  Install("24C02:" + file);
  EXPECT_EQ(m_sim->Memory(), Bytes(contents.begin(), contents.begin() + 256));

  const DeviceHandle h = OpenProgrammer();
  const Bytes block = Pattern(64, 8);
  ASSERT_EQ(Programmer::WriteBlock(h, 3, block.data()), DeviceResult::Ok);
  Bytes expected = contents;
  std::copy(block.begin(), block.end(), expected.begin() + 192);
  EXPECT_EQ(ReadAll(file), expected);
}

TEST_F(SimTest, SimFailedWriteBackFailsTheTransfer) {
  const std::string file = m_tmp.File("no-such-dir/chip.bin");
  // Creating works, as a missing file is just an erased chip; the missing folder shows only at the
  // first write.
  Install("24C02:" + file);
  const DeviceHandle h = OpenProgrammer();
  const Bytes block = Pattern(64);
  EXPECT_EQ(Programmer::WriteBlock(h, 0, block.data()), DeviceResult::Failed);
  EXPECT_EQ(m_sim->Memory(), Bytes(256, 0xFF)) << "a failed write must not count as stored";
}

TEST_F(SimTest, SimUnreadableFileIsAnError) {
  device::sim::SimSetup spec;
  std::string error;
  const std::string dir = m_tmp.File("adir");
  fs::create_directories(dir);
  ASSERT_TRUE(device::sim::ParseSimSetup("24C02:" + dir, spec, error));
  // A directory in place of the file passes the parser; Create is the step that fails, with the
  // path in its message.
  EXPECT_EQ(SimProgrammer::Create(spec, error), nullptr);
  EXPECT_NE(error.find(dir), std::string::npos) << error;
}

// A failed transfer must not move the read position: the fourth transfer returns the bytes that
// the third would have.
TEST_F(SimTest, SimFailAtFailsOnceWithoutEffect) {
  const std::string file = m_tmp.File("f.bin");
  const Bytes contents = Pattern(256);
  WriteAll(file, contents);
  Install("24C02:" + file + ",fail-at=3");
  const DeviceHandle h = OpenProgrammer();
  std::uint8_t block[16];
  EXPECT_EQ(Programmer::SelectChip(h, 0), DeviceResult::Ok);   // 1
  EXPECT_EQ(Programmer::ReadBlock(h, block), DeviceResult::Ok);  // 2: addresses 0..15
  EXPECT_EQ(Programmer::ReadBlock(h, block), DeviceResult::Failed);  // 3
  EXPECT_EQ(Programmer::ReadBlock(h, block), DeviceResult::Ok);  // 4: addresses 16..31
  EXPECT_EQ(Bytes(block, block + 16), Bytes(contents.begin() + 16, contents.begin() + 32));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Programmer::ReadBlock(h, block), DeviceResult::Ok);
  EXPECT_EQ(m_sim->FeatureTransferCount(), 24u);
}

// The count belongs to the programmer and goes on across a close: the select on a is transfer 1,
// the first on b is transfer 2.
TEST_F(SimTest, SimFailAtCountsOverAllHandles) {
  Install("24C02,fail-at=2");
  device::DeviceHandle a = OpenProgrammer();
  EXPECT_EQ(Programmer::SelectChip(a, 0), DeviceResult::Ok);
  HidDevice::Close(a);
  device::DeviceHandle b = OpenProgrammer();
  EXPECT_EQ(Programmer::SelectChip(b, 0), DeviceResult::Failed);
  EXPECT_EQ(Programmer::SelectChip(b, 0), DeviceResult::Ok);
}

// Unlike fail-at, the failure lasts: from transfer 3 on the open handle fails too, and enumeration
// succeeds with an empty list.
TEST_F(SimTest, SimUnplugAtRemovesTheProgrammer) {
  SimProgrammer& sim = Install("24C02,unplug-at=3");
  const DeviceHandle h = OpenProgrammer();
  std::uint8_t block[16];
  EXPECT_EQ(Programmer::SelectChip(h, 0), DeviceResult::Ok);
  EXPECT_EQ(Programmer::ReadBlock(h, block), DeviceResult::Ok);
  EXPECT_EQ(Programmer::ReadBlock(h, block), DeviceResult::Failed);
  EXPECT_EQ(Programmer::ReadBlock(h, block), DeviceResult::Failed);
  EXPECT_EQ(Programmer::SelectChip(h, 0), DeviceResult::Failed);
  std::uint16_t vid = 0, pid = 0;
  EXPECT_FALSE(sim.GetAttributes(h.id, vid, pid));
  std::vector<HidInterfaceInfo> list;
  ASSERT_TRUE(sim.Enumerate(list));
  EXPECT_TRUE(list.empty());
  device::DeviceHandle again = device::INVALID_DEVICE_HANDLE;
  EXPECT_EQ(HidDevice::Open(again, device::PROGRAMMER_VENDOR_ID, nullptr, device::PROGRAMMER_PRODUCT_ID, nullptr),
            DeviceResult::NotFound);
  OpenFailure why = OpenFailure::None;
  EXPECT_EQ(sim.Open(SimProgrammer::kPath, &why), kInvalidHandle);
  EXPECT_EQ(why, OpenFailure::Gone);
}

TEST_F(SimTest, SimAbsentListsNothing) {
  SimProgrammer& sim = Install("absent");
  // Starts with one entry to show that Enumerate empties the list and does not append to it.
  std::vector<HidInterfaceInfo> list{HidInterfaceInfo{}};
  ASSERT_TRUE(sim.Enumerate(list));
  EXPECT_TRUE(list.empty());
  DeviceHandle h = INVALID_DEVICE_HANDLE;
  EXPECT_EQ(HidDevice::Open(h, PROGRAMMER_VENDOR_ID, nullptr, PROGRAMMER_PRODUCT_ID, nullptr),
            DeviceResult::NotFound);
  EXPECT_EQ(h, INVALID_DEVICE_HANDLE);
}

TEST_F(SimTest, SimNoneReadsErasedAndDiscardsWrites) {
  Install("none");
  const DeviceHandle h = OpenProgrammer();
  const Bytes block = Pattern(64);
  // The write is acknowledged with no chip there, so the result of WriteBlock alone does not prove
  // that anything was stored.
  EXPECT_EQ(Programmer::WriteBlock(h, 0, block.data()), DeviceResult::Ok);
  EXPECT_EQ(ReadChip(32), Bytes(32, 0xFF));
}

// The write reports Ok but memory and file stay as they were, so a caller must read back to
// notice.
TEST_F(SimTest, SimWriteProtectAcknowledgesWritesAndKeepsTheChip) {
  const std::string file = m_tmp.File("wp.bin");
  Install("24C02:" + file + ",write-protect");
  const DeviceHandle h = OpenProgrammer();
  ASSERT_EQ(Programmer::SelectChip(h, 0), DeviceResult::Ok);
  const Bytes block = Pattern(64);
  EXPECT_EQ(Programmer::WriteBlock(h, 1, block.data()), DeviceResult::Ok);
  EXPECT_EQ(m_sim->Memory(), Bytes(256, 0xFF));
  EXPECT_FALSE(fs::exists(file)) << "nothing written back";
}

TEST_F(SimTest, SimIdentityAndSharedOpens) {
  SimProgrammer& sim = Install("24C02");
  device::DeviceHandle a = device::INVALID_DEVICE_HANDLE, b = device::INVALID_DEVICE_HANDLE;
  ASSERT_EQ(HidDevice::Open(a, device::PROGRAMMER_VENDOR_ID, SimProgrammer::kManufacturer,
                            device::PROGRAMMER_PRODUCT_ID, SimProgrammer::kProduct),
            DeviceResult::Ok);
  ASSERT_EQ(HidDevice::Open(b, device::PROGRAMMER_VENDOR_ID, nullptr, device::PROGRAMMER_PRODUCT_ID, nullptr),
            DeviceResult::Ok);
  EXPECT_NE(a, b);
  EXPECT_EQ(sim.OpenHandleCount(), 2u);
  device::DeviceHandle c = device::INVALID_DEVICE_HANDLE;
  EXPECT_EQ(HidDevice::Open(c, device::PROGRAMMER_VENDOR_ID, "Someone else", device::PROGRAMMER_PRODUCT_ID,
                            SimProgrammer::kProduct),
            DeviceResult::NotFound);
  HidDevice::Close(a);
  HidDevice::Close(b);
  EXPECT_EQ(sim.OpenHandleCount(), 0u);
  EXPECT_EQ(Programmer::SelectChip(a, 0), DeviceResult::Failed) << "closed handle still works";
}

TEST_F(SimTest, SimInputAndOutputReportsFailAtOnce) {
  Install("24C02");
  const DeviceHandle h = OpenProgrammer();
  std::uint8_t buf[16] = {};
  std::size_t length = sizeof buf;
  EXPECT_EQ(HidDevice::ReadReport(h, ReportKind::Input, 0, buf, length), DeviceResult::Failed);
  EXPECT_EQ(HidDevice::WriteReport(h, ReportKind::Output, buf, length), DeviceResult::Failed);
}

// The refused read is recorded too, with ok false, so the log lists what was tried and not just
// what worked.
TEST_F(SimTest, SimRecordsTransfers) {
  Install("24C02,fail-at=2");
  const DeviceHandle h = OpenProgrammer();
  std::uint8_t block[16];
  ASSERT_EQ(Programmer::SelectChip(h, 4), DeviceResult::Ok);
  ASSERT_EQ(Programmer::ReadBlock(h, block), DeviceResult::Failed);
  ASSERT_EQ(Programmer::ReadBlock(h, block), DeviceResult::Ok);
  const auto t = m_sim->Transfers();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].kind, SimTransfer::Kind::SetFeature);
  EXPECT_EQ(t[0].reportId, 1);
  EXPECT_EQ(t[0].bytes.size(), 16u);
  EXPECT_EQ(t[0].bytes[1], 4);
  EXPECT_TRUE(t[0].ok);
  EXPECT_EQ(t[1].kind, SimTransfer::Kind::GetFeature);
  EXPECT_FALSE(t[1].ok);
  EXPECT_EQ(t[2].reportId, 2);
  EXPECT_EQ(t[2].bytes.size(), 68u);
  EXPECT_TRUE(t[2].ok);
  EXPECT_EQ(m_sim->SelectedChipType(), 4);
  m_sim->ClearTransfers();
  EXPECT_TRUE(m_sim->Transfers().empty());
}

TEST_F(SimTest, SimLatencyIsNotShorterThanAsked) {
  Install("24C02,latency-us=3000");
  const DeviceHandle h = OpenProgrammer();
  std::uint8_t block[16];
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Programmer::SelectChip(h, 0), DeviceResult::Ok);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Programmer::ReadBlock(h, block), DeviceResult::Ok);
  // One select and four reads at 3000 us each make 15 ms. Only the lower bound is tested, as a
  // sleep may last longer on a busy machine.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(5 * 3000));
}

TEST_F(SimTest, SimTwoThreadsShareTheProgrammer) {
  Install("24C16");
  // Each thread opens its own handle instead of using OpenProgrammer, which writes the shared
  // m_handle. Both select the same type, so the order in which they interleave does not matter.
  auto worker = [] {
    device::DeviceHandle h = device::INVALID_DEVICE_HANDLE;
    ASSERT_EQ(HidDevice::Open(h, device::PROGRAMMER_VENDOR_ID, nullptr, device::PROGRAMMER_PRODUCT_ID, nullptr),
              DeviceResult::Ok);
    for (int i = 0; i < 200; ++i) {
      std::int8_t code = 0;
      ASSERT_EQ(Programmer::SelectChip(h, 3), DeviceResult::Ok);
      ASSERT_EQ(Programmer::Identify(h, code), DeviceResult::Ok);
      ASSERT_EQ(code, 4);
    }
    HidDevice::Close(h);
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  // Two threads with 200 rounds of a select and an identify: 2 * 200 * 2 = 800. Read after both
  // joins, so a lost update of the counter would show here.
  EXPECT_EQ(m_sim->FeatureTransferCount(), 800u);
  EXPECT_EQ(m_sim->OpenHandleCount(), 0u);
}

// --- Choosing the backend ----------------------------------------------------

class SimBackend : public testing::Test {
 protected:
  // Takes out whatever platform is installed, so Current() starts as null and the destructor can
  // put the old one back.
  SimBackend() { m_previous = device::InstallHidPlatform(nullptr); }
  ~SimBackend() override {
    unsetenv("TAVRO_SIMULATE");
    device::InstallHidPlatform(std::move(m_previous));
  }
  // Null when the current platform is not a single SimProgrammer, such as the native one; that is
  // how the tests tell them apart.
  static SimProgrammer* Current() { return dynamic_cast<SimProgrammer*>(&CurrentHidPlatform()); }
  std::unique_ptr<HidPlatform> m_previous;
};

TEST_F(SimBackend, ExplicitValueWinsOverTheEnvironment) {
  setenv("TAVRO_SIMULATE", "24C02", 1);
  std::string error;
  ASSERT_TRUE(device::SelectHidBackend("24C64", error)) << error;
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->Setup().chipType, 5);
}

TEST_F(SimBackend, EnvironmentUsedWithoutExplicitValue) {
  setenv("TAVRO_SIMULATE", "24C32,ident=9", 1);
  std::string error;
  ASSERT_TRUE(device::SelectHidBackend("", error)) << error;
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->Setup().chipType, 4);
  EXPECT_EQ(Current()->Setup().ident, std::optional<std::uint8_t>(9));
}

TEST_F(SimBackend, BadValueNamesItsSourceAndChangesNothing) {
  std::string error;
  ASSERT_TRUE(device::SelectHidBackend("24C02", error));
  device::sim::SimProgrammer* before = Current();

  EXPECT_FALSE(device::SelectHidBackend("24C03", error));
  EXPECT_NE(error.find("unknown chip '24C03' in --simulate"), std::string::npos) << error;
  // The message names where the text came from: --simulate for the argument above, TAVRO_SIMULATE
  // for the variable here.
  setenv("TAVRO_SIMULATE", "24C02,bogus=1", 1);
  EXPECT_FALSE(device::SelectHidBackend("", error));
  EXPECT_NE(error.find("unknown option 'bogus' in TAVRO_SIMULATE"), std::string::npos) << error;
  // The same object, not just an equal setup: neither failed call replaced the installed
  // simulator.
  EXPECT_EQ(Current(), before);
}

TEST_F(SimBackend, NothingAskedLeavesTheNativeBackend) {
  unsetenv("TAVRO_SIMULATE");
  // Starts non-empty to show that a success clears the old message.
  std::string error = "x";
  ASSERT_TRUE(device::SelectHidBackend("", error));
  EXPECT_EQ(error, "");
  setenv("TAVRO_SIMULATE", "", 1);
  ASSERT_TRUE(device::SelectHidBackend("", error));
  EXPECT_EQ(Current(), nullptr);
}

}  // namespace
}  // namespace tavro::test
