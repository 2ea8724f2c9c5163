// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual programmer's devices fed uhid events through a fake channel:
// what the kernel is told to make, how each report is answered, what the
// firmware model did with it, and the report log.
#include <linux/input.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "common/ScratchFolder.h"
#include "device/Protocol.h"
#include "device/sim/Firmware.h"
#include "device/sim/SimSetup.h"
#include "platform/uhid/Uhid.h"
#include "vprog/VirtualDevice.h"

namespace tavro::test {
namespace {

using vprog::VirtualDevice;
namespace fs = std::filesystem;

// Keeps what the device sent; Receive hands out queued events.
class FakeChannel final : public platform::uhid::UhidChannel {
 public:
  // The vector is borrowed from the fixture, so the record of sent events outlives the channel,
  // which the device owns.
  explicit FakeChannel(std::vector<uhid_event>* sent) : m_sent(sent) {}
  bool Send(const uhid_event& ev) override {
    m_sent->push_back(ev);
    return true;
  }
  // An empty queue is a read error, not a wait, so a Pump without a queued event cannot hang the
  // test.
  bool Receive(uhid_event& ev) override {
    if (queue.empty()) {
      errno = EIO;
      return false;
    }
    ev = queue.front();
    queue.pop_front();
    return true;
  }
  // There is no descriptor to poll; the tests queue an event and call Pump themselves.
  int PollFd() const override { return -1; }
  std::deque<uhid_event> queue;

 private:
  std::vector<uhid_event>* m_sent;
};

// A fetch request as the kernel would send it. The id comes back in the reply, which is how a test
// pairs the two.
uhid_event Get(std::uint32_t id, std::uint8_t rnum, std::uint8_t rtype = UHID_FEATURE_REPORT) {
  uhid_event ev;
  std::memset(&ev, 0, sizeof ev);
  ev.type = UHID_GET_REPORT;
  ev.u.get_report.id = id;
  ev.u.get_report.rnum = rnum;
  ev.u.get_report.rtype = rtype;
  return ev;
}

// The report number is taken from the first data byte, so Bytes{2, 0, 0, 0} becomes a request for
// report 2 with size 4. The data must fit the event's fixed array; nothing here checks it.
uhid_event Set(std::uint32_t id, const Bytes& data, std::uint8_t rtype = UHID_FEATURE_REPORT) {
  uhid_event ev;
  std::memset(&ev, 0, sizeof ev);
  ev.type = UHID_SET_REPORT;
  ev.u.set_report.id = id;
  ev.u.set_report.rnum = data.empty() ? 0 : data[0];
  ev.u.set_report.rtype = rtype;
  ev.u.set_report.size = static_cast<std::uint16_t>(data.size());
  std::memcpy(ev.u.set_report.data, data.data(), data.size());
  return ev;
}

// Byte 1 carries the chip type and the rest stays zero. The tests send 4 for the 24C16 and 0 for
// the 24C02.
Bytes ChipReport(std::uint8_t type) {
  Bytes d(device::CHIP_REPORT_LENGTH, 0);
  d[0] = device::REPORT_ID_CHIP;
  d[1] = type;
  return d;
}

// The report has its full length whatever is passed in, so bytes may hold at most
// DATA_REPORT_LENGTH - WRITE_DATA_OFFSET bytes; more would be copied past the end.
Bytes DataReport(std::uint8_t block, const Bytes& bytes) {
  Bytes d(device::DATA_REPORT_LENGTH, 0);
  d[0] = device::REPORT_ID_DATA;
  d[1] = block;
  std::copy(bytes.begin(), bytes.end(), d.begin() + device::WRITE_DATA_OFFSET);
  return d;
}

// Bytes per report id of each kind of main item (input 0x80, output 0x90,
// feature 0xB0), the id byte counted, from a report descriptor's short items.
std::map<int, std::map<int, unsigned>> ReportBytes(const std::uint8_t* rd, std::size_t n) {
  std::map<int, std::map<int, unsigned>> bits;
  unsigned size = 0, count = 0, id = 0;
  for (std::size_t i = 0; i < n;) {
    const std::uint8_t prefix = rd[i];
    // The low two bits of the prefix give the number of data bytes, where 3 means 4. The other six
    // are the tag: prefix 0x75 has one data byte and tag 0x74, the report size.
    const std::size_t len = (prefix & 3) == 3 ? 4 : (prefix & 3);
    unsigned value = 0;
    // Item data is little-endian: the bytes 0x34 0x12 give 0x1234.
    for (std::size_t k = 0; k < len; ++k) value |= unsigned{rd[i + 1 + k]} << (8 * k);
    const std::uint8_t tag = prefix & 0xFC;
    if (tag == 0x74) size = value;
    if (tag == 0x94) count = value;
    if (tag == 0x84) id = value;
    // Size, count and id stay in force until another item changes them, so each main item adds its
    // bits to the current id. Several items of one report add up.
    if (tag == 0x80 || tag == 0x90 || tag == 0xB0) bits[tag][static_cast<int>(id)] += size * count;
    i += 1 + len;
  }
  std::map<int, std::map<int, unsigned>> bytes;
  // A report with an id is sent with that id in front, hence the extra byte: 15 fields of 8 bits
  // under id 1 give 120 / 8 + 1 = 16. Id 0 means the reports are not numbered, and nothing is
  // added.
  for (auto& [kind, ids] : bits)
    for (auto& [rid, b] : ids) bytes[kind][rid] = b / 8 + (rid != 0 ? 1 : 0);
  return bytes;
}

class VirtualDeviceTest : public ScratchFolderTest {
 protected:
  VirtualDeviceTest() : ScratchFolderTest("vprog") {}

  // Parses the simulator text, builds the firmware model from it and creates the device, so sent
  // already holds the UHID_CREATE2 event before the first Feed. A second call replaces the earlier
  // device but clears neither sent nor log.
  VirtualDevice& Programmer(const std::string& sim) {
    device::sim::SimSetup setup;
    std::string error;
    EXPECT_TRUE(device::sim::ParseSimSetup(sim, setup, error)) << error;
    auto firmware = device::sim::Firmware::Create(setup, error);
    EXPECT_NE(firmware, nullptr) << error;
    auto channel = std::make_unique<FakeChannel>(&sent);
    // Ownership moves to the device below; the plain pointer is kept so that Feed can still queue
    // events.
    m_channel = channel.get();
    m_device = VirtualDevice::MakeProgrammer(std::move(channel), std::move(firmware), "1", "uniq-1",
                                             [this](const std::string& l) { log.push_back(l); });
    EXPECT_TRUE(m_device->Create(error)) << error;
    return *m_device;
  }

  // Like Programmer, but with no firmware model behind the device.
  VirtualDevice& Foreign() {
    auto channel = std::make_unique<FakeChannel>(&sent);
    m_channel = channel.get();
    m_device = VirtualDevice::MakeForeign(std::move(channel), "foreign", "uniq-f",
                                          [this](const std::string& l) { log.push_back(l); });
    std::string error;
    EXPECT_TRUE(m_device->Create(error)) << error;
    return *m_device;
  }

  // Feeds one event through the channel; the device's reply.
  uhid_event Feed(const uhid_event& ev, VirtualDevice::Outcome want = VirtualDevice::Outcome::Handled) {
    m_channel->queue.push_back(ev);
    const std::size_t before = sent.size();
    EXPECT_EQ(m_device->Pump(), want);
    EXPECT_GT(sent.size(), before) << "no reply";
    // The first event sent during the Pump is returned, not the last: an unplugging report sends
    // its reply and then UHID_DESTROY, and callers want the reply. With no reply, a zeroed event
    // lets the test go on to its other checks.
    return sent.size() > before ? sent[before] : uhid_event{};
  }

  // Declared before m_device and so destroyed after it: whatever the device sends or logs while it
  // goes away still has a place to land.
  std::vector<uhid_event> sent;
  std::vector<std::string> log;

 private:
  // Points into the channel that m_device owns, so it is valid only as long as that device.
  FakeChannel* m_channel = nullptr;
  std::unique_ptr<VirtualDevice> m_device;
};

TEST_F(VirtualDeviceTest, TheProgrammerIsMadeWithItsIdsAndExactlyItsTwoFeatureReports) {
  Programmer("24C16");
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].type, UHID_CREATE2);
  const auto& c = sent[0].u.create2;
  EXPECT_EQ(c.bus, BUS_USB);
  EXPECT_EQ(c.vendor, device::PROGRAMMER_VENDOR_ID);
  EXPECT_EQ(c.product, device::PROGRAMMER_PRODUCT_ID);
  EXPECT_STREQ(reinterpret_cast<const char*>(c.name), "Tavro 24Cxx USB Programmer (virtual)");
  EXPECT_STREQ(reinterpret_cast<const char*>(c.uniq), "uniq-1");
  const auto reports = ReportBytes(c.rd_data, c.rd_size);
  // The whole map is compared, so an input or output report, or a third feature report, would fail
  // the test too.
  const std::map<int, std::map<int, unsigned>> want = {
      {0xB0, {{1, device::CHIP_REPORT_LENGTH}, {2, device::DATA_REPORT_LENGTH}}}};
  EXPECT_EQ(reports, want);
  // 0x06 is a usage page item with two data bytes, low byte first. Byte 2 is therefore the high
  // one, and 0xFF there puts the page in the vendor range.
  EXPECT_EQ(c.rd_data[0], 0x06) << "a vendor usage page";
  EXPECT_EQ(c.rd_data[2], 0xFF);
}

TEST_F(VirtualDeviceTest, ReportsAreAnsweredByTheFirmwareAtTheirFullLength) {
  const fs::path chip = dir / "chip.bin";
  const Bytes start = Pattern(2048, 5);
  PutFile(chip, start);
  VirtualDevice& d = Programmer("24C16:" + chip.string());

  uhid_event r = Feed(Get(7, 1));
  ASSERT_EQ(r.type, UHID_GET_REPORT_REPLY);
  EXPECT_EQ(r.u.get_report_reply.id, 7u);
  EXPECT_EQ(r.u.get_report_reply.err, 0);
  ASSERT_EQ(r.u.get_report_reply.size, device::CHIP_REPORT_LENGTH);
  // The answer has no report id in front: byte 0 is already the code.
  EXPECT_EQ(r.u.get_report_reply.data[0], 4) << "24C16's identification code";
  for (std::size_t i = 1; i < device::CHIP_REPORT_LENGTH; ++i) EXPECT_EQ(r.u.get_report_reply.data[i], 0) << i;

  r = Feed(Set(8, ChipReport(4)));
  ASSERT_EQ(r.type, UHID_SET_REPORT_REPLY);
  EXPECT_EQ(r.u.set_report_reply.id, 8u);
  EXPECT_EQ(r.u.set_report_reply.err, 0);

  // Data answers: chip memory from byte 0 on, 16 bytes a report, 68 long.
  for (std::size_t block = 0; block < 2; ++block) {
    // The request carries no address. Two equal fetches must return bytes 0 to 15 and then 16 to
    // 31, so the read position is kept between reports.
    r = Feed(Get(9, 2));
    EXPECT_EQ(r.u.get_report_reply.err, 0);
    ASSERT_EQ(r.u.get_report_reply.size, device::DATA_REPORT_LENGTH);
    EXPECT_TRUE(std::equal(start.begin() + 16 * block, start.begin() + 16 * (block + 1), r.u.get_report_reply.data));
    for (std::size_t i = 16; i < device::DATA_REPORT_LENGTH; ++i) EXPECT_EQ(r.u.get_report_reply.data[i], 0);
  }

  // A block written lands in the chip and its file.
  const Bytes block = Pattern(64, 9);
  // Block 3 of 64 bytes covers chip bytes 192 to 255.
  r = Feed(Set(10, DataReport(3, block)));
  EXPECT_EQ(r.u.set_report_reply.err, 0);
  Bytes want = start;
  std::copy(block.begin(), block.end(), want.begin() + 3 * 64);
  EXPECT_EQ(d.GetFirmware()->Memory(), want);
  EXPECT_EQ(FileBytes(chip), want);
  // One chip report fetched and one sent, two data reports fetched and one sent: 1 + 1 + 2 + 1 =
  // 5.
  EXPECT_EQ(d.GetFirmware()->TransferCount(), 5u);

  // Each line holds the device's name, the direction, the report id and the length in bytes.
  const std::vector<std::string> wantLog = {"1 get 1 16", "1 set 1 16", "1 get 2 68", "1 get 2 68", "1 set 2 68"};
  EXPECT_EQ(log, wantLog);
}

// The firmware's refusals reach the kernel as EIO, which the caller's ioctl
// returns; none of them changes the chip.
TEST_F(VirtualDeviceTest, RefusedReportsAreAnsweredWithEio) {
  struct Case {
    const char* name;
    uhid_event ev;
    // Whether the firmware counts the request as a transfer. Input and output reports leave the
    // count at 0.
    bool counted;
  };
  const Case cases[] = {
      {"unknown id fetched", Get(1, 3), true},
      {"unknown id sent", Set(1, Bytes(68, 3)), true},
      {"short data report", Set(1, Bytes{2, 0, 0, 0}), true},
      {"input report fetched", Get(1, 1, UHID_INPUT_REPORT), false},
      {"output report sent", Set(1, ChipReport(0), UHID_OUTPUT_REPORT), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    // A fresh device for each case, so the transfer count starts at 0 and the 256 bytes of memory
    // at 0xFF.
    VirtualDevice& d = Programmer("24C02");
    const uhid_event r = Feed(c.ev);
    // The two replies keep err in different members of the event's union, so the type has to be
    // looked at first.
    const auto err = r.type == UHID_GET_REPORT_REPLY ? r.u.get_report_reply.err : r.u.set_report_reply.err;
    EXPECT_EQ(err, EIO);
    if (r.type == UHID_GET_REPORT_REPLY) EXPECT_EQ(r.u.get_report_reply.size, 0);
    EXPECT_EQ(d.GetFirmware()->TransferCount(), c.counted ? 1u : 0u);
    EXPECT_EQ(d.GetFirmware()->Memory(), Bytes(256, 0xFF));
    EXPECT_TRUE(d.Exists());
  }
}

TEST_F(VirtualDeviceTest, FailAtFailsThatTransferOnceAndTheDeviceStays) {
  // Transfers are counted from 1: the chip report is the first, the fetch after it the second,
  // which fails. The same fetch again is the third and succeeds.
  VirtualDevice& d = Programmer("24C02,fail-at=2");
  EXPECT_EQ(Feed(Set(1, ChipReport(0))).u.set_report_reply.err, 0);
  const uhid_event failed = Feed(Get(2, 2));
  EXPECT_EQ(failed.u.get_report_reply.err, EIO);
  EXPECT_EQ(failed.u.get_report_reply.size, 0);
  EXPECT_EQ(Feed(Get(3, 2)).u.get_report_reply.err, 0);
  EXPECT_TRUE(d.Exists());
  EXPECT_EQ(log.back(), "1 get 2 68");
  // A failed fetch is logged with length 0, the repeated one with its full 68.
  EXPECT_EQ(log[1], "1 get 2 0");
}

// unplug-at answers its transfer with EIO, then destroys the device: the
// kernel takes its hidraw node away.
TEST_F(VirtualDeviceTest, UnplugAtAnswersWithEioThenDestroysTheDevice) {
  const fs::path chip = dir / "chip.bin";
  VirtualDevice& d = Programmer("24C02:" + chip.string() + ",unplug-at=2");
  EXPECT_EQ(Feed(Set(1, ChipReport(0))).u.set_report_reply.err, 0);
  const std::size_t before = sent.size();
  const uhid_event r = Feed(Set(2, DataReport(0, Pattern(64))), VirtualDevice::Outcome::Unplugged);
  EXPECT_EQ(r.type, UHID_SET_REPORT_REPLY);
  EXPECT_EQ(r.u.set_report_reply.err, EIO);
  // Exactly two events, the reply and then the destroy. In the other order the kernel would lose
  // the device before its request was answered.
  ASSERT_EQ(sent.size(), before + 2);
  EXPECT_EQ(sent.back().type, UHID_DESTROY);
  EXPECT_FALSE(d.Exists());
  // The file did not exist at the start, so this also shows that neither creating the device nor
  // the chip report makes it.
  EXPECT_FALSE(fs::exists(chip)) << "the unplugging report reached no chip";
  EXPECT_EQ(d.GetFirmware()->Memory(), Bytes(256, 0xFF));
}

TEST_F(VirtualDeviceTest, TheForeignDeviceRefusesEveryReportAndLogsIt) {
  Foreign();
  ASSERT_EQ(sent.size(), 1u);
  const auto& c = sent[0].u.create2;
  EXPECT_EQ(c.vendor, vprog::kForeignVendorId);
  EXPECT_EQ(c.product, vprog::kForeignProductId);
  EXPECT_EQ(c.bus, BUS_USB);
  EXPECT_STREQ(reinterpret_cast<const char*>(c.name), "Tavro test device (not a programmer)");
  const auto reports = ReportBytes(c.rd_data, c.rd_size);
  EXPECT_EQ(reports.count(0xB0), 0u) << "no feature reports";
  EXPECT_EQ(reports.count(0x90), 0u) << "no output report the kernel would send itself";
  // Id 0: an unnumbered input report of 8 bytes, with no id byte counted.
  EXPECT_EQ(reports.at(0x80).at(0), 8u);

  EXPECT_EQ(Feed(Get(1, 1)).u.get_report_reply.err, EIO);
  EXPECT_EQ(Feed(Set(2, DataReport(0, Pattern(64)))).u.set_report_reply.err, EIO);
  // The length of a refused fetch is that of its empty answer, 0, while a refused send is logged
  // with the 68 bytes that arrived.
  const std::vector<std::string> want = {"foreign get 1 0", "foreign set 2 68"};
  EXPECT_EQ(log, want);
}

TEST_F(VirtualDeviceTest, DestroyingTellsTheKernelOnce) {
  VirtualDevice& d = Programmer("24C02");
  d.Destroy();
  d.Destroy();
  // The create event and one destroy; the second Destroy sends nothing.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].type, UHID_DESTROY);
}

// The hidraw node is found by the device's uniq, and only once its node is there.
TEST_F(VirtualDeviceTest, TheHidrawNodeIsFoundByUniq) {
  const fs::path sys = dir / "sys", dev = dir / "dev";
  for (const char* name : {"hidraw0", "hidraw3", "hidraw7"}) fs::create_directories(sys / name / "device");
  std::ofstream(sys / "hidraw0" / "device" / "uevent") << "HID_ID=0003:00006677:00000002\nHID_UNIQ=tavro-9-1\n";
  std::ofstream(sys / "hidraw3" / "device" / "uevent") << "HID_NAME=x\nHID_UNIQ=tavro-9-2\nMODALIAS=hid:b0003\n";
  // This uniq begins with the tavro-9-2 looked for below, so only a comparison of the whole value
  // tells the two apart.
  std::ofstream(sys / "hidraw7" / "device" / "uevent") << "HID_UNIQ=tavro-9-22\n";
  fs::create_directories(dev);
  EXPECT_EQ(platform::uhid::FindHidrawByUniq("tavro-9-2", sys.string(), dev.string()), "")
      << "listed, but its node is not there yet";
  // The temporary stream is closed at the end of the statement, so the node exists before the next
  // lookup.
  std::ofstream(dev / "hidraw3") << "";
  EXPECT_EQ(platform::uhid::FindHidrawByUniq("tavro-9-2", sys.string(), dev.string()), (dev / "hidraw3").string());
  EXPECT_EQ(platform::uhid::FindHidrawByUniq("tavro-9-3", sys.string(), dev.string()), "");
  // A missing folder gives an empty result, just like an unknown uniq.
  EXPECT_EQ(platform::uhid::FindHidrawByUniq("x", (dir / "none").string(), dev.string()), "");
}

}  // namespace
}  // namespace tavro::test
