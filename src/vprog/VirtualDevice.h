// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One device of the virtual programmer: a HID device of the kernel's made
// through a uhid channel, either a programmer (the programmer's ids, a
// vendor-page descriptor with exactly its two feature reports, every report
// answered by the firmware model of the simulated programmer) or a foreign
// device (other ids, a keyboard's descriptor, every report refused), there
// to show that Tavro leaves other HID devices alone.
//
// A report the firmware fails (fail-at, a chip file that cannot be written,
// an unknown id) is answered with EIO, which the caller's ioctl returns.
// unplug-at answers that transfer with EIO and then destroys the device:
// its hidraw node goes away as when a cable is pulled.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/sim/Firmware.h"
#include "platform/uhid/Uhid.h"

namespace tavro::vprog {

inline constexpr const char* kProgrammerName = "Tavro 24Cxx USB Programmer (virtual)";
inline constexpr const char* kForeignName = "Tavro test device (not a programmer)";
inline constexpr std::uint16_t kForeignVendorId = 0x1234;
inline constexpr std::uint16_t kForeignProductId = 0x5678;

class VirtualDevice {
 public:
  // Takes one line per report received ("LABEL KIND RNUM LEN", no newline).
  using LogSink = std::function<void(const std::string& line)>;

  static std::unique_ptr<VirtualDevice> MakeProgrammer(std::unique_ptr<platform::uhid::UhidChannel> channel,
                                                       std::unique_ptr<device::sim::Firmware> firmware,
                                                       std::string label, std::string uniq, LogSink log);
  static std::unique_ptr<VirtualDevice> MakeForeign(std::unique_ptr<platform::uhid::UhidChannel> channel,
                                                    std::string label, std::string uniq, LogSink log);
  ~VirtualDevice();

  // Makes the device (a programmer first takes its chip file's lock). False
  // with a message when it cannot.
  bool Create(std::string& error);
  // Destroys it, if it still exists.
  void Destroy();

  enum class Outcome { Handled, Unplugged, ChannelLost };
  // Reads one event from the channel and handles it.
  Outcome Pump();
  Outcome Handle(const uhid_event& ev);

  bool Exists() const { return m_exists; }
  bool IsProgrammer() const { return m_firmware != nullptr; }
  const std::string& Label() const { return m_label; }
  const std::string& Uniq() const { return m_uniq; }
  int PollFd() const { return m_channel->PollFd(); }
  const device::sim::Firmware* GetFirmware() const { return m_firmware.get(); }

 private:
  VirtualDevice(std::unique_ptr<platform::uhid::UhidChannel> channel,
                std::unique_ptr<device::sim::Firmware> firmware, std::string label, std::string uniq,
                LogSink log);

  Outcome GetReport(const uhid_get_report_req& req);
  Outcome SetReport(const uhid_set_report_req& req);
  // After an answer: a firmware that unplugged itself takes the device away.
  Outcome Settle();
  void Log(const char* kind, unsigned rnum, std::size_t len);

  std::unique_ptr<platform::uhid::UhidChannel> m_channel;
  std::unique_ptr<device::sim::Firmware> m_firmware;  // null: the foreign device
  std::string m_label;
  std::string m_uniq;
  LogSink m_log;
  bool m_exists = false;
};

}  // namespace tavro::vprog
