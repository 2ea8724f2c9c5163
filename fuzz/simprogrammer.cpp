// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated programmer's firmware against a model of it: the input picks
// the socket, the identification override, fail-at and unplug-at, sometimes a
// chip file with any starting contents, then a sequence of raw feature
// transfers of any id and length, opens and closes, string fetches, and the
// protocol steps through the device layer. Every answer, the chip memory,
// the transfer count, the open handles and the chip file follow the model.
#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzScratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "device/HidDevice.h"
#include "device/Programmer.h"
#include "device/HidBackend.h"
#include "device/sim/SimProgrammer.h"
#include "device/sim/SimSetup.h"

using namespace tavro::device;
using namespace tavro::device::sim;

namespace {

using namespace tavro;
using device::sim::SimProgrammer;
using device::sim::SimSocket;
namespace fs = std::filesystem;

// Aborting makes libFuzzer keep the input as a crash; a and b are the values printed to explain
// the mismatch.
[[noreturn]] void Fail(const char* what, long long a, long long b) {
  std::fprintf(stderr, "simprogrammer model mismatch: %s (%lld, %lld)\n", what, a, b);
  std::abort();
}
// The condition runs once, so a call with side effects may stand in it. a and b are evaluated on a
// mismatch alone and must not do needed work. The do/while makes the macro one statement, usable
// in an unbraced if/else.
#define CHECK(cond, a, b)                                                           \
  do {                                                                              \
    if (!(cond)) Fail(#cond, static_cast<long long>(a), static_cast<long long>(b)); \
  } while (0)

const fs::path& g_dir = tavro::fuzz::ScratchDir();
using tavro::fuzz::ReadWholeFile;

// What the firmware should do, step by step.
struct Model {
  device::sim::SimSetup spec;
  std::vector<std::uint8_t> memory;
  // Compared with the simulator in CheckState; identification and addressing do not depend on it.
  std::uint8_t selected = 0;
  // Where the next data read starts. Selecting a chip resets it, a data write leaves it alone.
  std::uint32_t readAddress = 0;
  std::uint64_t transfers = 0;
  bool failUsed = false, unplugged = false;
  bool fileBroken = false;
  // Unplugging empties the set, so handles opened before it stay dead.
  std::set<platform::hid::HidHandle> handles;

  // An empty socket still counts as present: the programmer is there and answers without a chip.
  bool Present() const { return spec.socket != SimSocket::Absent && !unplugged; }
  bool IsOpen(platform::hid::HidHandle h) const { return Present() && handles.count(h) != 0; }
  // Counts a transfer to an open handle; false when it is to fail.
  bool Count() {
    // Counted before the tests, so the failing transfer has a number too: with failAt 3 the third
    // transfer fails and the fourth goes through.
    ++transfers;
    // Tested before failAt: if both are 5, the fifth transfer unplugs and failAt is never reached.
    if (spec.unplugAt != 0 && transfers >= spec.unplugAt) {
      unplugged = true;
      handles.clear();
      return false;
    }
    if (spec.failAt != 0 && transfers == spec.failAt && !failUsed) {
      failUsed = true;
      return false;
    }
    return true;
  }
  bool Set(platform::hid::HidHandle h, const std::vector<std::uint8_t>& d) {
    // The order matters. A closed handle or an empty report is refused before Count and leaves the
    // transfer number alone, while an unknown id or a short report is counted and then refused.
    if (!IsOpen(h) || d.empty() || !Count()) return false;
    if (d[0] == 1 && d.size() >= 2) {
      selected = d[1];
      readAddress = 0;
      return true;
    }
    // Four header bytes and 64 data bytes. Anything after byte 67 is ignored, as are bytes 2 and
    // 3.
    if (d[0] == 2 && d.size() >= 68) {
      // A chip file that cannot be written back fails the report and keeps
      // the chip as it was.
      if (fileBroken && !memory.empty()) return false;
      // With no chip in the socket the report still succeeds, but nothing is stored.
      if (!memory.empty()) {
        // Blocks past the end wrap round: on a 256-byte chip block 5 gives 320 % 256 = 64. The
        // 64-byte copy stays inside the vector as long as the capacity is a multiple of 64.
        const std::size_t offset = (std::size_t{d[1]} * 64) % memory.size();
        std::memcpy(memory.data() + offset, d.data() + 4, 64);
      }
      return true;
    }
    return false;
  }
  // d holds the request (byte 0 the id) and becomes the expected answer.
  bool Get(platform::hid::HidHandle h, std::vector<std::uint8_t>& d) {
    if (!IsOpen(h) || d.empty() || !Count()) return false;
    if (d[0] == 1) {
      // The override wins whatever the socket holds, even when it is 0. Otherwise the type is sent
      // plus one, which leaves 0 to mean no chip: type 6 answers 7.
      const std::uint8_t code = spec.ident                       ? *spec.ident
                                : spec.socket == SimSocket::Chip ? spec.chipType + 1
                                                                 : 0;
      // Up to 8 bytes are cleared and the rest keep what the caller had: in a 12-byte request
      // bytes 8 to 11 stay. Unlike Set, a single byte is long enough here.
      std::fill(d.begin(), d.begin() + static_cast<long>(std::min<std::size_t>(d.size(), 8)), 0);
      d[0] = code;
      return true;
    }
    if (d[0] == 2) {
      std::fill(d.begin(), d.begin() + static_cast<long>(std::min<std::size_t>(d.size(), 68)), 0);
      // The data starts at byte 0, over the report id. A request shorter than 16 bytes gets just
      // the part that fits.
      const std::size_t n = std::min<std::size_t>(d.size(), 16);
      for (std::size_t i = 0; i < n; ++i)
        d[i] = memory.empty() ? 0xFF : memory[(readAddress + i) % memory.size()];
      // Advances by 16 even when fewer bytes were handed out, and wraps: 240 on a 256-byte chip
      // goes back to 0.
      if (!memory.empty())
        readAddress = static_cast<std::uint32_t>((readAddress + 16) % memory.size());
      return true;
    }
    return false;
  }
};

// Applies each operation to the model and to the simulator, then compares their answers and their
// state.
struct Harness {
  FuzzedDataProvider& in;
  Model m;
  // Borrowed: ownership moves to the installed HID platform, so this is valid while the simulator
  // stays installed.
  SimProgrammer* sim = nullptr;
  std::vector<platform::hid::HidHandle> known;  // handles handed out, open or not
  // Empty when the run has no chip file; the file checks and the folder switch are then skipped.
  fs::path file;

  explicit Harness(FuzzedDataProvider& input) : in(input) {}

  platform::hid::HidHandle AnyHandle() {
    // Seven times in eight a handle that was once handed out, perhaps closed or unplugged since;
    // otherwise a number that may never have been issued.
    if (!known.empty() && in.ConsumeIntegralInRange<int>(0, 7) != 0)
      return known[in.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
    return in.ConsumeIntegralInRange<platform::hid::HidHandle>(-2, 40);
  }

  std::vector<std::uint8_t> Report(std::size_t maxLen) {
    const std::size_t len = in.ConsumeIntegralInRange<std::size_t>(0, maxLen);
    std::vector<std::uint8_t> d = in.ConsumeBytes<std::uint8_t>(len);
    // ConsumeBytes returns fewer bytes when the input runs out; the padding keeps the chosen
    // length.
    d.resize(len, 0x5A);
    // Mostly forces a known id, since random ids would seldom get past the first test. The next
    // line lengthens some short reports to 68 bytes so that data writes are reached.
    if (!d.empty() && in.ConsumeIntegralInRange<int>(0, 5) != 0) d[0] = in.ConsumeBool() ? 1 : 2;
    if (d.size() < 68 && in.ConsumeIntegralInRange<int>(0, 3) == 0) d.resize(68, 0xA5);
    return d;
  }

  // The file is compared just after a successful data report, because before the first one it may
  // be missing or shorter than the chip.
  void CheckState(bool wrote) {
    CHECK(sim->FeatureTransferCount() == m.transfers, sim->FeatureTransferCount(), m.transfers);
    CHECK(sim->OpenHandleCount() == m.handles.size(), sim->OpenHandleCount(), m.handles.size());
    CHECK(sim->SelectedChipType() == m.selected, sim->SelectedChipType(), m.selected);
    CHECK(sim->Memory() == m.memory, sim->Memory().size(), m.memory.size());
    if (wrote && !file.empty()) {
      // After a data report the file mirrors the chip (a longer file keeps its tail).
      const std::vector<std::uint8_t> bytes = ReadWholeFile(file);
      // Must come before std::equal, which would otherwise read past the end of a short file.
      CHECK(bytes.size() >= m.memory.size(), bytes.size(), m.memory.size());
      CHECK(std::equal(m.memory.begin(), m.memory.end(), bytes.begin()), 0, 0);
    }
  }

  void Step() {
    bool wrote = false;
    // Set and get have two numbers each and so come up twice as often; 9 falls to the default, the
    // protocol steps.
    switch (in.ConsumeIntegralInRange<int>(0, 10)) {
      case 0: {
        std::vector<platform::hid::HidInterfaceInfo> list;
        CHECK(sim->Enumerate(list), 0, 0);
        CHECK(list.size() == (m.Present() ? 1u : 0u), list.size(), m.Present());
        break;
      }
      case 1: {
        const bool right = in.ConsumeIntegralInRange<int>(0, 7) != 0;
        // Starts as a failure, so the check for None shows that Open wrote it.
        platform::hid::OpenFailure why = platform::hid::OpenFailure::Other;
        const platform::hid::HidHandle h = sim->Open(right ? SimProgrammer::kPath : "sim:other", &why);
        if (right && m.Present()) {
          CHECK(h != platform::hid::kInvalidHandle && h > 0 && m.handles.count(h) == 0, h, 0);
          CHECK(why == platform::hid::OpenFailure::None, static_cast<int>(why), 0);
          m.handles.insert(h);
          known.push_back(h);
        } else {
          CHECK(h == platform::hid::kInvalidHandle, h, 0);
        }
        break;
      }
      case 2: {
        const platform::hid::HidHandle h = AnyHandle();
        sim->Close(h);
        // Closing a stale or invented handle must change nothing, and erase does nothing for it
        // either.
        m.handles.erase(h);
        break;
      }
      case 3:
      case 4: {
        const platform::hid::HidHandle h = AnyHandle();
        const std::vector<std::uint8_t> d = Report(80);
        const bool isData = !d.empty() && d[0] == 2 && d.size() >= 68;
        // The model goes first and gives the expected result; both sides see the same bytes.
        const bool want = m.Set(h, d);
        CHECK(sim->SetFeature(h, d.empty() ? nullptr : d.data(), d.size()) == want, want, d.size());
        wrote = want && isData;
        break;
      }
      case 5:
      case 6: {
        const platform::hid::HidHandle h = AnyHandle();
        std::vector<std::uint8_t> got = Report(80);
        // Both buffers start equal, so the comparison also catches a change to bytes the answer
        // should leave alone.
        std::vector<std::uint8_t> want = got;
        const bool ok = m.Get(h, want);
        CHECK(sim->GetFeature(h, got.empty() ? nullptr : got.data(), got.size()) == ok, ok,
              got.size());
        // After a failure the model has left its copy alone, so the simulator must have kept
        // everything from byte 1 on; byte 0 is not compared.
        if (ok)
          CHECK(got == want, got.size(), want.size());
        else if (!got.empty())
          CHECK(std::equal(got.begin() + 1, got.end(), want.begin() + 1), 0, 0);
        break;
      }
      case 10: {
        if (in.ConsumeBool()) {
          // Input and output reports: the programmer has none.
          std::vector<std::uint8_t> d(in.ConsumeIntegralInRange<std::size_t>(1, 70), 0x77);
          std::size_t got = 99;
          // got starts at 99, so the simulator has to set it to 0 itself. CheckState then shows
          // that these calls do not count as feature transfers.
          CHECK(!sim->Read(AnyHandle(), d.data(), d.size(), got) && got == 0, got, 0);
          CHECK(!sim->Write(AnyHandle(), d.data(), d.size()), 0, 0);
          CHECK(std::all_of(d.begin(), d.end(), [](std::uint8_t b) { return b == 0x77; }), 0, 0);
        } else if (!file.empty()) {
          // The chip file turns into a folder (cannot be written) or back.
          std::error_code ec;
          if (fs::is_directory(file)) {
            // Leaves no file at all, so the next successful data report has to create it with the
            // whole chip.
            fs::remove(file, ec);
            m.fileBroken = false;
          } else {
            // The file has to go first, as a directory cannot be created over it.
            fs::remove(file, ec);
            fs::create_directory(file, ec);
            CHECK(!ec, 0, 0);
            m.fileBroken = true;
          }
        }
        break;
      }
      case 7: {
        const platform::hid::HidHandle h = AnyHandle();
        const std::size_t bytes = in.ConsumeIntegralInRange<std::size_t>(0, 80);
        // One unit more than fits in bytes, to show a write past the end. With an odd size the
        // last byte falls inside that unit, so the check below leaves those sizes out.
        std::vector<char16_t> buf(bytes / 2 + 1, u'#');
        const bool product = in.ConsumeBool();
        const bool ok = product ? sim->GetProductString(h, buf.data(), bytes)
                                : sim->GetManufacturerString(h, buf.data(), bytes);
        CHECK(ok == (m.IsOpen(h) && bytes >= 2), ok, bytes);
        if (ok) {
          const std::string text = product ? SimProgrammer::kProduct : SimProgrammer::kManufacturer;
          const std::size_t units = bytes / 2;
          // Room is kept for the terminator: 10 bytes are 5 units, so at most 4 characters and a
          // zero.
          const std::size_t n = std::min(text.size(), units - 1);
          for (std::size_t i = 0; i < n; ++i)
            CHECK(buf[i] == static_cast<unsigned char>(text[i]), i, buf[i]);
          CHECK(buf[n] == 0, n, buf[n]);
        }
        CHECK(buf[bytes / 2] == u'#' || bytes % 2 == 1, bytes,
              buf[bytes / 2]);  // nothing past the buffer
        break;
      }
      case 8: {
        // Find and open through the device layer, as the operations do.
        DeviceHandle h = INVALID_DEVICE_HANDLE;
        const DeviceResult r =
            HidDevice::Open(h, PROGRAMMER_VENDOR_ID, SimProgrammer::kManufacturer,
                            PROGRAMMER_PRODUCT_ID, SimProgrammer::kProduct);
        CHECK((r == DeviceResult::Ok) == m.Present(), static_cast<int>(r), m.Present());
        if (r == DeviceResult::Ok) {
          // The device layer must hand back this very simulator with an id that is not already
          // open.
          CHECK(h.hid == sim && m.handles.count(h.id) == 0, h.id, 0);
          m.handles.insert(h.id);
          known.push_back(h.id);
        }
        break;
      }
      default: {
        // One protocol step on a handle.
        const DeviceHandle h{sim, AnyHandle()};
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
          case 0: {
            const std::uint8_t type = in.ConsumeIntegral<std::uint8_t>();
            std::vector<std::uint8_t> d(CHIP_REPORT_LENGTH, 0);
            d[0] = REPORT_ID_CHIP;
            d[1] = type;
            // The model gets the report that SelectChip is expected to send, so a different layout
            // or an extra transfer shows up as a mismatch.
            const bool want = m.Set(h.id, d);
            CHECK((Programmer::SelectChip(h, type) == DeviceResult::Ok) == want, want, type);
            break;
          }
          case 1: {
            std::vector<std::uint8_t> d(IDENTIFY_REPLY_LENGTH, 0);
            d[0] = REPORT_ID_CHIP;
            const bool want = m.Get(h.id, d);
            std::int8_t code = 99;
            const DeviceResult r = Programmer::Identify(h, code);
            CHECK((r == DeviceResult::Ok) == want, want, 0);
            // The code is signed at this level: an override of 200 must arrive as -56. On failure
            // the 99 must survive.
            if (want)
              CHECK(code == static_cast<std::int8_t>(d[0]), code, d[0]);
            else
              CHECK(code == 99, code, 0);
            break;
          }
          case 2: {
            std::vector<std::uint8_t> d(DATA_REPORT_LENGTH, 0);
            d[0] = REPORT_ID_DATA;
            const bool want = m.Get(h.id, d);
            // The extra byte holds 0xC3 and must still do so after the read, whether or not it
            // succeeded.
            std::uint8_t dest[READ_BLOCK_SIZE + 1];
            std::memset(dest, 0xC3, sizeof dest);
            const DeviceResult r = Programmer::ReadBlock(h, dest);
            CHECK((r == DeviceResult::Ok) == want, want, 0);
            if (want) CHECK(std::memcmp(dest, d.data(), READ_BLOCK_SIZE) == 0, 0, 0);
            CHECK(dest[READ_BLOCK_SIZE] == 0xC3, dest[READ_BLOCK_SIZE], 0);
            break;
          }
          default: {
            const std::uint8_t block = in.ConsumeIntegral<std::uint8_t>();
            std::vector<std::uint8_t> source = in.ConsumeBytes<std::uint8_t>(WRITE_BLOCK_SIZE);
            source.resize(WRITE_BLOCK_SIZE, 0x3C);
            std::vector<std::uint8_t> d(DATA_REPORT_LENGTH, 0);
            d[0] = REPORT_ID_DATA;
            d[1] = block;
            std::memcpy(d.data() + 4, source.data(), WRITE_BLOCK_SIZE);
            const bool want = m.Set(h.id, d);
            CHECK((Programmer::WriteBlock(h, block, source.data()) == DeviceResult::Ok) == want,
                  want, block);
            // Makes CheckState compare the chip file as well.
            wrote = want;
            break;
          }
        }
        break;
      }
    }
    CheckState(wrote);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavro::fuzz::MakeScratchDir("tavro-fuzz-sim");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Harness h(in);
  device::sim::SimSetup& spec = h.m.spec;
  const int socket = in.ConsumeIntegralInRange<int>(0, 9);
  // Eight in ten runs have a chip, one an empty socket and one no programmer.
  spec.socket = socket < 8 ? SimSocket::Chip : socket == 8 ? SimSocket::Empty : SimSocket::Absent;
  if (spec.socket == SimSocket::Chip) spec.chipType = in.ConsumeIntegralInRange<std::uint8_t>(0, 6);
  if (in.ConsumeIntegralInRange<int>(0, 3) == 0) spec.ident = in.ConsumeIntegral<std::uint8_t>();
  if (in.ConsumeBool()) spec.failAt = in.ConsumeIntegralInRange<std::uint64_t>(1, 40);
  if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
    spec.unplugAt = in.ConsumeIntegralInRange<std::uint64_t>(1, 60);

  std::error_code ec;
  // The folder is shared by all inputs, so an earlier run may have left a file or an empty
  // directory here; remove takes either.
  fs::remove(g_dir / "chip.bin", ec);
  // An erased chip reads 0xFF. Capacity depends on the socket and type chosen above and is 0
  // without a chip, which leaves the memory empty.
  h.m.memory.assign(spec.Capacity(), 0xFF);
  if (spec.socket == SimSocket::Chip && in.ConsumeIntegralInRange<int>(0, 7) == 0) {
    h.file = g_dir / "chip.bin";
    spec.file = h.file.string();
    if (in.ConsumeBool()) {
      // Any starting contents: shorter, exact or longer than the chip.
      const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, spec.Capacity() + 70);
      std::vector<std::uint8_t> bytes(n);
      // Neighbouring bytes differ, so shifted contents are noticed: 1, 8, 15, and at index 37 the
      // sum 260 is stored as 4.
      for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
      std::ofstream(h.file, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
      // A short file leaves the rest of the chip at 0xFF; what a long one has beyond the capacity
      // is not loaded.
      std::copy_n(bytes.begin(), std::min(n, h.m.memory.size()), h.m.memory.begin());
    }
  }
  h.m.selected = spec.chipType;

  std::string error;
  std::unique_ptr<SimProgrammer> sim = SimProgrammer::Create(spec, error);
  CHECK(sim != nullptr, 0, 0);
  // Taken before the move below, which empties the unique_ptr.
  h.sim = sim.get();
  device::InstallHidPlatform(std::move(sim));
  // Checks the starting state, including what was loaded from the file, before any step.
  h.CheckState(false);
  // Stops when the input is used up, since the provider would then keep returning the lowest value
  // of each range.
  for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) h.Step();
  // Clears the process-wide platform for the next input; h.sim must not be used after this.
  device::InstallHidPlatform(nullptr);
  return 0;
}
