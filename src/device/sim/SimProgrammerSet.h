// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Several simulated programmers behind one backend, for a gang of them in
// one process: each is a SimProgrammer of its own, listed at its own path
// "sim:programmer:N" (N its place in the list, from 1; a list of one keeps
// the plain "sim:programmer"). An absent one is not listed; its number is
// not given to another.
//
// A programmer with a socket file (SimEntry::socketFile) takes its chip from
// that file: when the text there has changed since it was last read, the
// socket is given a new simulated programmer built from the text. A handle
// opened before keeps the one it was opened on, so an operation under way
// ends on the chip it began with. A missing or empty file is an empty socket.
//
// Thread-safe: any thread may call any member.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "device/sim/SimProgrammer.h"
#include "device/sim/SimSetup.h"

namespace tavro::device::sim {

class SimProgrammerSet final : public HidPlatform {
 public:
  // Null with a message when a chip file or a socket's text cannot be read.
  static std::unique_ptr<SimProgrammerSet> Create(const std::vector<SimEntry>& entries, std::string& error);

  std::size_t Size() const { return m_slots.size(); }
  // The path of programmer index (from 0).
  std::string PathOf(std::size_t index) const;
  // The programmer in socket index now (for tests).
  std::shared_ptr<SimProgrammer> Programmer(std::size_t index);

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
  struct Slot {
    std::shared_ptr<SimProgrammer> sim;
    std::string socketFile;
    std::string socketText;  // what the socket file said when last read
    bool socketRead = false;
  };
  struct OpenHandle {
    std::shared_ptr<SimProgrammer> sim;
    HidHandle inner = kInvalidHandle;
  };

  SimProgrammerSet() = default;
  // Reads slot's socket file and replaces its programmer when the text changed.
  bool RefreshLocked(Slot& slot, std::string& error);
  // The programmer and inner handle of h; null when h is not open.
  std::shared_ptr<SimProgrammer> Find(HidHandle h, HidHandle& inner);

  std::mutex m_mutex;
  std::vector<Slot> m_slots;
  std::unordered_map<HidHandle, OpenHandle> m_open;
  HidHandle m_next = 1;
};

}  // namespace tavro::device::sim
