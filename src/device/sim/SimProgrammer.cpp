// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/sim/SimProgrammer.h"

#include <cstdio>
#include <cstdlib>

#include "device/Protocol.h"

namespace tavro::device::sim {

// Wraps one firmware model in a mutex, a set of open handles and a call log, so that it can be
// driven through the HID interface. A feature transfer checks its handle, hands the report to the
// model, logs the outcome, and waits out its latency once the mutex is free. The first handle
// opened attaches the firmware, and a Close that leaves the set empty detaches it. Methods whose
// names end in Locked expect the caller to hold the mutex. When the model cannot be created,
// creation returns null and leaves the message in error.
std::unique_ptr<SimProgrammer> SimProgrammer::Create(const SimSetup& setup, std::string& error) {
  std::unique_ptr<Firmware> firmware = Firmware::Create(setup, error);
  if (!firmware) return nullptr;
  return std::unique_ptr<SimProgrammer>(new SimProgrammer(std::move(firmware)));
}

SimProgrammer::SimProgrammer(std::unique_ptr<Firmware> firmware) : m_firmware(std::move(firmware)) {}

std::vector<SimTransfer> SimProgrammer::Transfers() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Copied under the lock, so the caller can walk the result while other threads go on logging.
  return {m_log.begin(), m_log.end()};
}

void SimProgrammer::ClearTransfers() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.clear();
}

std::uint64_t SimProgrammer::FeatureTransferCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_firmware->TransferCount();
}

std::size_t SimProgrammer::OpenHandleCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_handles.size();
}

std::vector<std::uint8_t> SimProgrammer::Memory() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_firmware->Memory();
}

std::uint8_t SimProgrammer::SelectedChipType() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_firmware->SelectedChipType();
}

bool SimProgrammer::HandleOpenLocked(platform::hid::HidHandle h) const {
  // Presence is tested along with membership, so a handle stops counting as open once the model
  // reports itself unplugged, even before the set is cleared.
  return m_firmware->Present() && m_handles.count(h) != 0;
}

bool SimProgrammer::Enumerate(std::vector<platform::hid::HidInterfaceInfo>& out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  out.clear();
  // An absent or unplugged programmer is a successful listing with nothing in it, not a failed
  // one.
  if (!m_firmware->Present()) return true;
  platform::hid::HidInterfaceInfo info;
  info.path = kPath;
  info.idsKnown = true;
  info.vendorId = PROGRAMMER_VENDOR_ID;
  info.productId = PROGRAMMER_PRODUCT_ID;
  out.push_back(info);
  return true;
}

HidHandle SimProgrammer::Open(const std::string& path, OpenFailure* why) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_firmware->Present() || path != kPath) {
    if (why) *why = OpenFailure::Gone;
    return kInvalidHandle;
  }
  // Later opens share the attachment the first one made. When Attach fails no handle is stored, so
  // the next open finds the set still empty and tries again.
  if (m_handles.empty() && !m_firmware->Attach()) {
    if (why) *why = OpenFailure::Busy;
    return kInvalidHandle;
  }
  // Shared access: every open gets a handle of its own.
  const HidHandle h = m_nextHandle++;
  m_handles.insert(h);
  if (why) *why = OpenFailure::None;
  return h;
}

void SimProgrammer::Close(platform::hid::HidHandle h) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handles.erase(h);
  // This also runs when h was not in the set. After an unplug has emptied the set, the late Close
  // of an old handle is what detaches the firmware.
  if (m_handles.empty()) m_firmware->Detach();
}

bool SimProgrammer::GetAttributes(platform::hid::HidHandle h, std::uint16_t& vendorId, std::uint16_t& productId) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!HandleOpenLocked(h)) return false;
  vendorId = PROGRAMMER_VENDOR_ID;
  productId = PROGRAMMER_PRODUCT_ID;
  return true;
}

bool SimProgrammer::CopyString(platform::hid::HidHandle h, const char* text, char16_t* buf, std::size_t bytes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!HandleOpenLocked(h) || buf == nullptr || bytes < sizeof(char16_t)) return false;
  // Whole units only: 7 bytes make 3 units, which is room for two characters and the terminator.
  // The check above guarantees at least one unit, so the terminator always fits.
  const std::size_t units = bytes / sizeof(char16_t);
  std::size_t i = 0;
  // Text too long for the buffer is cut, not refused. The cast to unsigned char keeps a byte above
  // 127 from being sign-extended into a wrong code unit.
  for (; text[i] != '\0' && i + 1 < units; ++i) buf[i] = static_cast<unsigned char>(text[i]);
  buf[i] = 0;
  return true;
}

bool SimProgrammer::GetManufacturerString(platform::hid::HidHandle h, char16_t* buf, std::size_t bytes) {
  return CopyString(h, kManufacturer, buf, bytes);
}

bool SimProgrammer::GetProductString(platform::hid::HidHandle h, char16_t* buf, std::size_t bytes) {
  return CopyString(h, kProduct, buf, bytes);
}

void SimProgrammer::AfterTransferLocked() {
  // Runs under the same lock as the transfer, so no other thread sees the unplugged state with
  // handles still counted. It does not detach; Close does that.
  if (m_firmware->Unplugged()) m_handles.clear();
}

void SimProgrammer::LogLocked(SimTransfer::Kind kind, const std::uint8_t* data, std::size_t len,
                              bool ok) {
  // With no data there is no byte 0 to record, so the id is logged as 0.
  SimTransfer t{kind, data != nullptr && len > 0 ? data[0] : std::uint8_t{0}, {}, ok};
  if (data != nullptr) t.bytes.assign(data, data + len);
  // The oldest entry goes before the new one is added, so the log never exceeds the limit.
  if (m_log.size() >= kMaxLoggedTransfers) m_log.pop_front();
  m_log.push_back(std::move(t));
}

SimProgrammer::~SimProgrammer() {
  const char* path = std::getenv("TAVRO_SIM_COUNT_FILE");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* f = std::fopen(path, "w")) {
    // The members still exist while the destructor's body runs, so the count can be taken through
    // the ordinary locking call. Mode "w" replaces what the file held before.
    std::fprintf(f, "%llu\n", static_cast<unsigned long long>(FeatureTransferCount()));
    std::fclose(f);
  }
}

bool SimProgrammer::SetFeature(platform::hid::HidHandle h, const std::uint8_t* data, std::size_t len) {
  // Taken before the mutex, so time spent queuing for it and in the model is part of the latency.
  // With 1000 us set and 300 us already gone, 700 us are left to wait.
  const auto deadline = std::chrono::steady_clock::now() + m_firmware->Latency();
  bool ok = false;
  bool counted = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (HandleOpenLocked(h) && data != nullptr && len > 0) {
      counted = true;
      ok = m_firmware->Set(data, len);
      AfterTransferLocked();
    }
    LogLocked(SimTransfer::Kind::SetFeature, data, len, ok);
  }
  // Waits with the mutex released, so other threads can use the programmer meanwhile. A transfer
  // the model failed still takes its time; a call turned away before the model returns at once.
  if (counted) WaitOutTransfer(deadline);
  return ok;
}

bool SimProgrammer::GetFeature(platform::hid::HidHandle h, std::uint8_t* data, std::size_t len) {
  const auto deadline = std::chrono::steady_clock::now() + m_firmware->Latency();
  bool ok = false;
  bool counted = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::uint8_t requested = 0;
    if (HandleOpenLocked(h) && data != nullptr && len > 0) {
      counted = true;
      // Saved now because the model writes its answer over this buffer.
      requested = data[0];
      ok = m_firmware->Get(data, len);
      AfterTransferLocked();
    }
    if (ok) {
      LogLocked(SimTransfer::Kind::GetFeature, data, len, true);
      // LogLocked took the id from byte 0 of the answer; the log is to show the id the caller
      // asked for.
      m_log.back().reportId = requested;
    } else {
      // A failed fetch has no answer to log, so just the first byte is kept, or nothing for a null
      // or empty buffer.
      LogLocked(SimTransfer::Kind::GetFeature, data, data != nullptr && len > 0 ? 1 : 0, false);
    }
  }
  if (counted) WaitOutTransfer(deadline);
  return ok;
}

bool SimProgrammer::Read(platform::hid::HidHandle h, std::uint8_t* data, std::size_t len, std::size_t& got) {
  // The programmer sends no input reports; failing at once beats blocking
  // forever.
  std::lock_guard<std::mutex> lock(m_mutex);
  got = 0;
  LogLocked(SimTransfer::Kind::Read, nullptr, 0, false);
  return false;
}

bool SimProgrammer::Write(platform::hid::HidHandle h, const std::uint8_t* data, std::size_t len) {
  // Nor does it take output reports.
  std::lock_guard<std::mutex> lock(m_mutex);
  // Logged whether or not h is open, so a test can see that the call was made.
  LogLocked(SimTransfer::Kind::Write, data, len, false);
  return false;
}

}  // namespace tavro::device::sim
