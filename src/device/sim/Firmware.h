// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programmer's firmware and the chip in its socket: what happens to a
// feature report sent to it or fetched from it. Two things drive it: the
// in-process simulated programmer (SimProgrammer, behind the HID services)
// and the virtual programmer (src/vprog/, a real HID device of the kernel's
// through /dev/uhid). Both reach the same model, so they cannot disagree.
//
// A chip report sent selects the chip type and restarts reading at address
// 0; a chip report fetched answers the identification code (the chip's type
// + 1, 0 without a chip, or the ident= value); each data report fetched
// returns the next 16 bytes; each data report sent stores its 64 bytes at
// block x 64. Addresses wrap at the capacity of the chip in the socket, as a
// real 24Cxx does. With a file, every data report received is written back
// to it at once.
//
// Every transfer is counted (from 1): fail-at fails that one once, unplug-at
// unplugs the programmer from that one on (the driver then makes it vanish
// its own way). latency-us is the time a transfer takes; the driver spends it
// (WaitOutTransfer) outside whatever lock it holds.
//
// The chip file is locked against other processes while the firmware is
// attached (Attach, Detach): a second process's attach fails as busy.
// Attaching reloads the chip from the file, so a process sees what another
// one wrote meanwhile. A file not made yet is locked by its name from the
// attach on, before a write makes it.
//
// Not thread-safe: the driver serialises the calls.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/sim/SimSetup.h"

namespace tavro::device::sim {

// How a transfer's time is spent: it returns at deadline exactly (a sleep,
// then a spin for the last moments). The benchmarks time a loop of these
// waits alone, as the device's own share.
void WaitOutTransfer(std::chrono::steady_clock::time_point deadline);

class Firmware {
 public:
  // Reads the chip file, if any. Null with a message when it exists but
  // cannot be read.
  static std::unique_ptr<Firmware> Create(const SimSetup& setup, std::string& error);

  const SimSetup& Setup() const { return m_setup; }
  // A programmer there to be talked to: not "absent", not unplugged.
  bool Present() const;
  bool Unplugged() const { return m_unplugged; }
  std::chrono::microseconds Latency() const { return std::chrono::microseconds(m_setup.latencyUs); }

  // Takes the chip file's lock (none without a file). False when another
  // process holds it; the firmware is then not attached.
  bool Attach();
  void Detach();

  // One feature report, byte 0 its id, len counting it. Set: the report
  // sent. Get: data[0] names the report wanted, and data becomes the answer
  // (a chip answer fills at most IDENTIFY_REPLY_LENGTH bytes, a data answer
  // at most DATA_REPORT_LENGTH; the rest is left alone). False when the
  // firmware refuses or fails it (unknown id, too short, fail-at, unplug-at,
  // a chip file that cannot be written); Unplugged() then tells whether it
  // was the unplug. A null or empty buffer is not a transfer: false, uncounted.
  bool Set(const std::uint8_t* data, std::size_t len);
  bool Get(std::uint8_t* data, std::size_t len);

  // Observation.
  std::uint64_t TransferCount() const { return m_transfers; }
  const std::vector<std::uint8_t>& Memory() const { return m_memory; }  // empty without a chip
  std::uint8_t SelectedChipType() const { return m_selectedType; }

 private:
  explicit Firmware(const SimSetup& setup);

  void Reload();
  // Counts one transfer; false when it is to fail (fail-at, unplug-at).
  bool Count();
  bool StoreBlock(std::uint8_t block, const std::uint8_t* bytes);
  bool WriteBack(std::uint32_t offset);

  const SimSetup m_setup;
  std::vector<std::uint8_t> m_memory;
  std::uint8_t m_selectedType = 0;
  std::uint32_t m_readAddress = 0;
  std::uint64_t m_transfers = 0;
  bool m_failAtUsed = false;
  bool m_unplugged = false;
  bool m_attached = false;
  std::shared_ptr<void> m_fileLock;  // held while attached
};

}  // namespace tavro::device::sim
