// SPDX-License-Identifier: GPL-3.0-or-later
#include "vprog/VirtualDevice.h"

#include <linux/input.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "device/Protocol.h"

namespace tavro::vprog {
namespace {

using device::CHIP_REPORT_LENGTH;
using device::DATA_REPORT_LENGTH;
using device::REPORT_ID_CHIP;
using device::REPORT_ID_DATA;

static_assert(CHIP_REPORT_LENGTH - 1 < 256 && DATA_REPORT_LENGTH - 1 < 256);

// Vendor page, bytes of 8 bits, and exactly the two feature reports, each
// as long as the protocol says with its id byte counted.
constexpr std::uint8_t kProgrammerDescriptor[] = {
    0x06, 0x00, 0xFF,  // Usage Page (vendor defined 0xFF00)
    0x09, 0x01,        // Usage (1)
    0xA1, 0x01,        // Collection (Application)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x85, REPORT_ID_CHIP,                                  //   Report ID (1)
    0x95, static_cast<std::uint8_t>(CHIP_REPORT_LENGTH - 1),  //   Report Count
    0x09, 0x01,                                            //   Usage (1)
    0xB1, 0x02,                                            //   Feature (Data, Variable, Absolute)
    0x85, REPORT_ID_DATA,                                  //   Report ID (2)
    0x95, static_cast<std::uint8_t>(DATA_REPORT_LENGTH - 1),  //   Report Count
    0x09, 0x02,                                            //   Usage (2)
    0xB1, 0x02,                                            //   Feature (Data, Variable, Absolute)
    0xC0,              // End Collection
};

// A boot keyboard's input report (modifiers, a reserved byte, six keys) and
// nothing else: no LED report, so the kernel itself never sends it one.
constexpr std::uint8_t kForeignDescriptor[] = {
    0x05, 0x01,  // Usage Page (Generic Desktop)
    0x09, 0x06,  // Usage (Keyboard)
    0xA1, 0x01,  // Collection (Application)
    0x05, 0x07,  //   Usage Page (Keyboard)
    0x19, 0xE0,  //   Usage Minimum (Left Control)
    0x29, 0xE7,  //   Usage Maximum (Right GUI)
    0x15, 0x00,  //   Logical Minimum (0)
    0x25, 0x01,  //   Logical Maximum (1)
    0x75, 0x01,  //   Report Size (1)
    0x95, 0x08,  //   Report Count (8)
    0x81, 0x02,  //   Input (Data, Variable, Absolute)
    0x95, 0x01,  //   Report Count (1)
    0x75, 0x08,  //   Report Size (8)
    0x81, 0x01,  //   Input (Constant)
    0x95, 0x06,  //   Report Count (6)
    0x75, 0x08,  //   Report Size (8)
    0x15, 0x00,  //   Logical Minimum (0)
    0x25, 0x65,  //   Logical Maximum (101)
    0x19, 0x00,  //   Usage Minimum (0)
    0x29, 0x65,  //   Usage Maximum (101)
    0x81, 0x00,  //   Input (Data, Array)
    0xC0,        // End Collection
};

// An event of type with nothing else set.
uhid_event Event(std::uint32_t type) {
  uhid_event ev;
  std::memset(&ev, 0, sizeof ev);
  ev.type = type;
  return ev;
}

}  // namespace

std::unique_ptr<VirtualDevice> VirtualDevice::MakeProgrammer(
    std::unique_ptr<platform::uhid::UhidChannel> channel, std::unique_ptr<device::sim::Firmware> firmware,
    std::string label, std::string uniq, LogSink log) {
  return std::unique_ptr<VirtualDevice>(
      new VirtualDevice(std::move(channel), std::move(firmware), std::move(label), std::move(uniq), std::move(log)));
}

std::unique_ptr<VirtualDevice> VirtualDevice::MakeForeign(std::unique_ptr<platform::uhid::UhidChannel> channel,
                                                          std::string label, std::string uniq, LogSink log) {
  return std::unique_ptr<VirtualDevice>(
      new VirtualDevice(std::move(channel), nullptr, std::move(label), std::move(uniq), std::move(log)));
}

VirtualDevice::VirtualDevice(std::unique_ptr<platform::uhid::UhidChannel> channel,
                             std::unique_ptr<device::sim::Firmware> firmware, std::string label,
                             std::string uniq, LogSink log)
    : m_channel(std::move(channel)),
      m_firmware(std::move(firmware)),
      m_label(std::move(label)),
      m_uniq(std::move(uniq)),
      m_log(std::move(log)) {}

VirtualDevice::~VirtualDevice() { Destroy(); }

bool VirtualDevice::Create(std::string& error) {
  platform::uhid::DeviceIdentity id;
  id.bus = BUS_USB;
  id.uniq = m_uniq;
  if (m_firmware) {
    if (!m_firmware->Attach()) {
      error = "chip file '" + m_firmware->Setup().file + "' is in use by another process";
      return false;
    }
    id.vendor = device::PROGRAMMER_VENDOR_ID;
    id.product = device::PROGRAMMER_PRODUCT_ID;
    id.name = kProgrammerName;
    id.descriptor = kProgrammerDescriptor;
    id.descriptorLength = sizeof kProgrammerDescriptor;
  } else {
    id.vendor = kForeignVendorId;
    id.product = kForeignProductId;
    id.name = kForeignName;
    id.descriptor = kForeignDescriptor;
    id.descriptorLength = sizeof kForeignDescriptor;
  }
  if (!m_channel->Send(platform::uhid::CreateEvent(id))) {
    error = std::string("the kernel refused to make the device: ") + std::strerror(errno);
    if (m_firmware) m_firmware->Detach();
    return false;
  }
  m_exists = true;
  return true;
}

void VirtualDevice::Destroy() {
  if (!m_exists) return;
  m_exists = false;
  m_channel->Send(Event(UHID_DESTROY));  // closing the channel would destroy it as well
  if (m_firmware) m_firmware->Detach();
}

VirtualDevice::Outcome VirtualDevice::Pump() {
  uhid_event ev;
  if (!m_channel->Receive(ev)) return Outcome::ChannelLost;
  return Handle(ev);
}

VirtualDevice::Outcome VirtualDevice::Handle(const uhid_event& ev) {
  switch (ev.type) {
    case UHID_GET_REPORT:
      return GetReport(ev.u.get_report);
    case UHID_SET_REPORT:
      return SetReport(ev.u.set_report);
    case UHID_OUTPUT: {
      // No reply is asked for; noted all the same, as a report that reached
      // the device.
      const std::size_t size = std::min<std::size_t>(ev.u.output.size, UHID_DATA_MAX);
      Log("output", size > 0 ? ev.u.output.data[0] : 0, size);
      return Outcome::Handled;
    }
    default:
      // UHID_START, STOP, OPEN, CLOSE: the kernel tells, nothing to answer.
      return Outcome::Handled;
  }
}

VirtualDevice::Outcome VirtualDevice::GetReport(const uhid_get_report_req& req) {
  uhid_event reply = Event(UHID_GET_REPORT_REPLY);
  auto& r = reply.u.get_report_reply;
  r.id = req.id;
  r.err = EIO;
  // The programmer has feature reports only; the foreign device answers none.
  if (m_firmware && m_exists && req.rtype == UHID_FEATURE_REPORT) {
    const auto deadline = std::chrono::steady_clock::now() + m_firmware->Latency();
    const std::size_t length = req.rnum == REPORT_ID_CHIP ? CHIP_REPORT_LENGTH : DATA_REPORT_LENGTH;
    r.data[0] = req.rnum;
    if (m_firmware->Get(r.data, length)) {
      r.err = 0;
      r.size = static_cast<std::uint16_t>(length);
    } else {
      std::memset(r.data, 0, length);
    }
    device::sim::WaitOutTransfer(deadline);
  }
  Log("get", req.rnum, r.size);
  m_channel->Send(reply);
  return Settle();
}

VirtualDevice::Outcome VirtualDevice::SetReport(const uhid_set_report_req& req) {
  uhid_event reply = Event(UHID_SET_REPORT_REPLY);
  auto& r = reply.u.set_report_reply;
  r.id = req.id;
  r.err = EIO;
  const std::size_t size = std::min<std::size_t>(req.size, UHID_DATA_MAX);
  if (m_firmware && m_exists && req.rtype == UHID_FEATURE_REPORT) {
    const auto deadline = std::chrono::steady_clock::now() + m_firmware->Latency();
    if (m_firmware->Set(req.data, size)) r.err = 0;
    device::sim::WaitOutTransfer(deadline);
  }
  Log("set", req.rnum, size);
  m_channel->Send(reply);
  return Settle();
}

VirtualDevice::Outcome VirtualDevice::Settle() {
  if (!m_firmware || !m_exists || !m_firmware->Unplugged()) return Outcome::Handled;
  Destroy();
  return Outcome::Unplugged;
}

void VirtualDevice::Log(const char* kind, unsigned rnum, std::size_t len) {
  if (m_log) m_log(m_label + " " + kind + " " + std::to_string(rnum) + " " + std::to_string(len));
}

}  // namespace tavro::vprog
