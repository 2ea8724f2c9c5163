// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated programmer: one virtual programmer (vendor 0x6677, product
// 0x0002) holding one virtual 24Cxx chip, behind the HID services in this
// process. What its reports do is the firmware model's (Firmware.h); this
// class adds what the HID services see around it: the interface listed,
// opened (shared, every open a handle of its own), its ids and strings, and
// a log of every call for the tests.
//
// Like a real programmer, the chip file is locked against other processes
// while a handle is open: the first open attaches the firmware, the last
// close detaches it, so a second process's open fails as busy.
//
// Thread-safe: any thread may call any member.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/hid/HidPlatform.h"
#include "device/sim/Firmware.h"
#include "device/sim/SimSetup.h"

namespace tavro::device::sim {

// The programmer's side of the HID services, in their own terms.
using platform::hid::HidHandle;
using platform::hid::HidInterfaceInfo;
using platform::hid::HidPlatform;
using platform::hid::kInvalidHandle;
using platform::hid::OpenFailure;

// One call that reached the simulated device.
struct SimTransfer {
  enum class Kind { SetFeature, GetFeature, Read, Write };
  Kind kind;
  std::uint8_t reportId;             // byte 0 as the caller passed it
  std::vector<std::uint8_t> bytes;   // sent: the report; fetched: the answer
  bool ok;
};

class SimProgrammer final : public HidPlatform {
 public:
  static constexpr const char* kPath = "sim:programmer";
  static constexpr const char* kManufacturer = "Tavro Simulation";
  static constexpr const char* kProduct = "24Cxx USB Programmer (simulated)";
  // The transfer log keeps the most recent entries only, so a long demo or
  // benchmark does not grow without bound.
  static constexpr std::size_t kMaxLoggedTransfers = 1u << 16;

  // Reads the chip file, if any. Null with a message when it exists but
  // cannot be read.
  static std::unique_ptr<SimProgrammer> Create(const SimSetup& setup, std::string& error);
  // With TAVRO_SIM_COUNT_FILE set, writes the number of feature transfers
  // it served to that file (for the benchmarks of whole programs).
  ~SimProgrammer() override;

  const SimSetup& Setup() const { return m_firmware->Setup(); }

  // Observation for tests.
  std::vector<SimTransfer> Transfers() const;
  void ClearTransfers();
  std::uint64_t FeatureTransferCount() const;
  std::size_t OpenHandleCount() const;
  std::vector<std::uint8_t> Memory() const;  // the chip's bytes (empty without a chip)
  std::uint8_t SelectedChipType() const;

  bool Enumerate(std::vector<platform::hid::HidInterfaceInfo>& out) override;
  HidHandle Open(const std::string& path, OpenFailure* why = nullptr) override;
  void Close(HidHandle h) override;
  bool GetAttributes(HidHandle h, std::uint16_t& vendorId, std::uint16_t& productId) override;
  bool GetManufacturerString(HidHandle h, char16_t* buf, std::size_t bytes) override;
  bool GetProductString(HidHandle h, char16_t* buf, std::size_t bytes) override;
  bool SetFeature(HidHandle h, const std::uint8_t* data, std::size_t len) override;
  bool GetFeature(HidHandle h, std::uint8_t* data, std::size_t len) override;
  bool Read(HidHandle h, std::uint8_t* data, std::size_t len, std::size_t& got) override;
  bool Write(HidHandle h, const std::uint8_t* data, std::size_t len) override;

 private:
  explicit SimProgrammer(std::unique_ptr<Firmware> firmware);

  bool HandleOpenLocked(HidHandle h) const;
  // After a transfer: an unplugged programmer has no handles left.
  void AfterTransferLocked();
  void LogLocked(SimTransfer::Kind kind, const std::uint8_t* data, std::size_t len, bool ok);
  bool CopyString(HidHandle h, const char* text, char16_t* buf, std::size_t bytes);

  mutable std::mutex m_mutex;
  const std::unique_ptr<Firmware> m_firmware;
  HidHandle m_nextHandle = 1;
  std::set<platform::hid::HidHandle> m_handles;
  std::deque<SimTransfer> m_log;
};

}  // namespace tavro::device::sim
