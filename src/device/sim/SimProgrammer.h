// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated programmer: one virtual programmer (vendor 0x6677, product
// 0x0002) holding one virtual 24Cxx chip, speaking the device's side of the
// protocol over feature reports 1 (chip) and 2 (data).
//
// Firmware: a chip report sent selects the chip type and restarts reading at
// address 0; a chip report fetched answers the identification code (the
// chip's type + 1, 0 without a chip, or the ident= value); each data report
// fetched returns the next 16 bytes; each data report sent stores its 64
// bytes at block x 64. Addresses wrap at the capacity of the chip in the
// socket, as a real 24Cxx does. With a file, every data report received is
// written back to it at once.
//
// Like a real programmer, the chip file is locked against other processes
// while a handle is open (platform/DeviceLock.h): a second process's open
// fails as busy. Taking the lock reloads the chip from the file, so a
// process sees what another one wrote meanwhile. A file not made yet is
// locked by its name from the open on, before a write makes it.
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

#include "platform/DeviceLock.h"
#include "platform/hid/HidPlatform.h"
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

// How the simulated programmer spends a transfer's time: it returns at
// deadline exactly (a sleep, then a spin for the last moments). The
// benchmarks time a loop of these waits alone, as the device's own share.
void WaitOutTransfer(std::chrono::steady_clock::time_point deadline);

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

  const SimSetup& Setup() const { return m_setup; }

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
  explicit SimProgrammer(const SimSetup& setup);

  bool PresentLocked() const;
  void ReloadLocked();
  bool HandleOpenLocked(HidHandle h) const;
  // Counts one feature transfer; false when it is to fail (fail-at, unplug-at).
  bool CountFeatureTransferLocked();
  bool StoreBlockLocked(std::uint8_t block, const std::uint8_t* bytes);
  bool WriteBackLocked(std::uint32_t offset);
  void LogLocked(SimTransfer::Kind kind, const std::uint8_t* data, std::size_t len, bool ok);
  bool CopyString(HidHandle h, const char* text, char16_t* buf, std::size_t bytes);
  void WaitUntil(std::chrono::steady_clock::time_point deadline) const;

  const SimSetup m_setup;
  mutable std::mutex m_mutex;
  std::vector<std::uint8_t> m_memory;
  std::uint8_t m_selectedType = 0;
  std::uint32_t m_readAddress = 0;
  std::uint64_t m_featureTransfers = 0;
  bool m_failAtUsed = false;
  bool m_unplugged = false;
  HidHandle m_nextHandle = 1;
  std::set<platform::hid::HidHandle> m_handles;
  std::shared_ptr<void> m_fileLock;  // held while any handle is open
  std::deque<SimTransfer> m_log;
};

}  // namespace tavro::device::sim
