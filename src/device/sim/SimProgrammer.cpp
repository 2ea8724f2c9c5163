// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/sim/SimProgrammer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "device/Protocol.h"
#include "platform/FileNames.h"

namespace tavro::device::sim {

std::unique_ptr<SimProgrammer> SimProgrammer::Create(const SimSetup& setup, std::string& error) {
  std::unique_ptr<SimProgrammer> sim(new SimProgrammer(setup));
  if (setup.socket != SimSocket::Chip || setup.file.empty()) return sim;

  std::FILE* f = platform::OpenFileUtf8(setup.file, "rb");
  if (f == nullptr) {
    if (errno == ENOENT) return sim;  // a fresh chip: all 0xFF until written
    error = "cannot read chip file '" + setup.file + "': " + std::strerror(errno);
    return nullptr;
  }
  // Shorter file: the rest stays 0xFF; longer file: only the chip's share.
  const std::size_t got = std::fread(sim->m_memory.data(), 1, sim->m_memory.size(), f);
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed) {
    error = "cannot read chip file '" + setup.file + "': " + std::strerror(err);
    return nullptr;
  }
  (void)got;
  return sim;
}

SimProgrammer::SimProgrammer(const SimSetup& setup)
    : m_setup(setup), m_memory(setup.Capacity(), 0xFF), m_selectedType(setup.chipType) {}

std::vector<SimTransfer> SimProgrammer::Transfers() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return {m_log.begin(), m_log.end()};
}

void SimProgrammer::ClearTransfers() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_log.clear();
}

std::uint64_t SimProgrammer::FeatureTransferCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_featureTransfers;
}

std::size_t SimProgrammer::OpenHandleCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_handles.size();
}

std::vector<std::uint8_t> SimProgrammer::Memory() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_memory;
}

std::uint8_t SimProgrammer::SelectedChipType() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_selectedType;
}

bool SimProgrammer::PresentLocked() const {
  return m_setup.socket != SimSocket::Absent && !m_unplugged;
}

bool SimProgrammer::HandleOpenLocked(platform::hid::HidHandle h) const {
  return PresentLocked() && m_handles.count(h) != 0;
}

bool SimProgrammer::Enumerate(std::vector<platform::hid::HidInterfaceInfo>& out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  out.clear();
  if (!PresentLocked()) return true;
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
  if (!PresentLocked() || path != kPath) {
    if (why) *why = OpenFailure::Gone;
    return kInvalidHandle;
  }
  if (!m_setup.file.empty() && m_handles.empty()) {
    // By name as well: a file that is not there yet is locked before a
    // write back makes it, so two writers never share it.
    platform::DeviceLockGrant grant = platform::AcquireFileLock(m_setup.file);
    if (grant.result == platform::LockResult::Busy) {
      if (why) *why = OpenFailure::Busy;
      return kInvalidHandle;
    }
    if (grant.fresh) ReloadLocked();
    m_fileLock = std::move(grant.token);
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
  if (m_handles.empty()) m_fileLock.reset();
}

void SimProgrammer::ReloadLocked() {
  if (m_memory.empty()) return;
  std::FILE* f = platform::OpenFileUtf8(m_setup.file, "rb");
  if (f == nullptr) return;
  std::vector<std::uint8_t> fresh(m_memory.size(), 0xFF);
  const std::size_t got = std::fread(fresh.data(), 1, fresh.size(), f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  (void)got;
  if (!failed) m_memory = std::move(fresh);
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
  const std::size_t units = bytes / sizeof(char16_t);
  std::size_t i = 0;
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

bool SimProgrammer::CountFeatureTransferLocked() {
  ++m_featureTransfers;
  if (m_setup.unplugAt != 0 && m_featureTransfers >= m_setup.unplugAt) {
    m_unplugged = true;
    m_handles.clear();
    m_fileLock.reset();
    return false;
  }
  if (m_setup.failAt != 0 && m_featureTransfers == m_setup.failAt && !m_failAtUsed) {
    m_failAtUsed = true;
    return false;
  }
  return true;
}

void SimProgrammer::LogLocked(SimTransfer::Kind kind, const std::uint8_t* data, std::size_t len,
                              bool ok) {
  SimTransfer t{kind, data != nullptr && len > 0 ? data[0] : std::uint8_t{0}, {}, ok};
  if (data != nullptr) t.bytes.assign(data, data + len);
  if (m_log.size() >= kMaxLoggedTransfers) m_log.pop_front();
  m_log.push_back(std::move(t));
}

void WaitOutTransfer(std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  // Sleep until shortly before the deadline (the scheduler oversleeps by
  // tens of microseconds), then spin the rest for an exact transfer time.
  constexpr auto kSpin = microseconds(150);
  auto now = steady_clock::now();
  if (deadline - now > kSpin) std::this_thread::sleep_for(deadline - now - kSpin);
  while (steady_clock::now() < deadline) {
  }
}

void SimProgrammer::WaitUntil(std::chrono::steady_clock::time_point deadline) const {
  WaitOutTransfer(deadline);
}

SimProgrammer::~SimProgrammer() {
  const char* path = std::getenv("TAVRO_SIM_COUNT_FILE");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "%llu\n", static_cast<unsigned long long>(FeatureTransferCount()));
    std::fclose(f);
  }
}

bool SimProgrammer::WriteBackLocked(std::uint32_t offset) {
  if (m_setup.file.empty()) return true;
  bool whole = false;
  std::FILE* f = platform::OpenFileUtf8(m_setup.file, "r+b");
  if (f == nullptr) {
    if (errno != ENOENT) return false;
    f = platform::OpenFileUtf8(m_setup.file, "wb");
    if (f == nullptr) return false;
    whole = true;
    if (!m_fileLock && !m_handles.empty()) {
      // The open could not lock it (Failed): now that the file is there.
      platform::DeviceLockGrant grant = platform::AcquireFileLock(m_setup.file);
      if (grant.result == platform::LockResult::Busy) {  // another process made it meanwhile
        std::fclose(f);
        return false;
      }
      m_fileLock = std::move(grant.token);
    }
  } else if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) < static_cast<long>(m_memory.size())) {
    // A short file is brought to the chip's full size, so it always mirrors
    // the chip.
    whole = true;
  }
  bool ok;
  if (whole) {
    ok = std::fseek(f, 0, SEEK_SET) == 0 &&
         std::fwrite(m_memory.data(), 1, m_memory.size(), f) == m_memory.size();
  } else {
    ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fwrite(m_memory.data() + offset, 1, WRITE_BLOCK_SIZE, f) == WRITE_BLOCK_SIZE;
  }
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool SimProgrammer::StoreBlockLocked(std::uint8_t block, const std::uint8_t* bytes) {
  if (m_memory.empty()) return true;  // no chip: the programmer writes into the void
  if (m_setup.writeProtect) return true;  // the chip ignores the write; nobody is told
  const auto capacity = static_cast<std::uint32_t>(m_memory.size());
  // Capacities are multiples of 64, so the block stays contiguous after the wrap.
  const std::uint32_t offset = (static_cast<std::uint32_t>(block) * WRITE_BLOCK_SIZE) % capacity;
  std::uint8_t old[WRITE_BLOCK_SIZE];
  std::memcpy(old, m_memory.data() + offset, WRITE_BLOCK_SIZE);
  std::memcpy(m_memory.data() + offset, bytes, WRITE_BLOCK_SIZE);
  if (!WriteBackLocked(offset)) {
    std::memcpy(m_memory.data() + offset, old, WRITE_BLOCK_SIZE);
    return false;
  }
  return true;
}

bool SimProgrammer::SetFeature(platform::hid::HidHandle h, const std::uint8_t* data, std::size_t len) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(m_setup.latencyUs);
  bool ok = false;
  bool counted = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (HandleOpenLocked(h) && data != nullptr && len > 0) {
      counted = true;
      if (CountFeatureTransferLocked()) {
        if (data[0] == 1 && len >= 2) {
          m_selectedType = data[1];
          m_readAddress = 0;
          ok = true;
        } else if (data[0] == 2 && len >= DATA_REPORT_LENGTH) {
          ok = StoreBlockLocked(data[1], data + WRITE_DATA_OFFSET);
        }
      }
    }
    LogLocked(SimTransfer::Kind::SetFeature, data, len, ok);
  }
  if (counted) WaitUntil(deadline);
  return ok;
}

bool SimProgrammer::GetFeature(platform::hid::HidHandle h, std::uint8_t* data, std::size_t len) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(m_setup.latencyUs);
  bool ok = false;
  bool counted = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::uint8_t requested = 0;
    if (HandleOpenLocked(h) && data != nullptr && len > 0) {
      counted = true;
      requested = data[0];
      if (CountFeatureTransferLocked()) {
        if (requested == 1) {
          std::uint8_t code = 0;
          if (m_setup.ident) code = *m_setup.ident;
          else if (m_setup.socket == SimSocket::Chip) code = static_cast<std::uint8_t>(m_setup.chipType + 1);
          std::memset(data, 0, len < IDENTIFY_REPLY_LENGTH ? len : IDENTIFY_REPLY_LENGTH);
          data[0] = code;
          ok = true;
        } else if (requested == 2) {
          std::memset(data, 0, len < DATA_REPORT_LENGTH ? len : DATA_REPORT_LENGTH);
          const std::size_t n = len < READ_BLOCK_SIZE ? len : READ_BLOCK_SIZE;
          if (m_memory.empty()) {
            std::memset(data, 0xFF, n);  // an empty socket reads as a floating bus
          } else {
            const auto capacity = static_cast<std::uint32_t>(m_memory.size());
            for (std::size_t i = 0; i < n; ++i)
              data[i] = m_memory[(m_readAddress + i) % capacity];
            m_readAddress = static_cast<std::uint32_t>((m_readAddress + READ_BLOCK_SIZE) % capacity);
          }
          ok = true;
        }
      }
    }
    if (ok) {
      LogLocked(SimTransfer::Kind::GetFeature, data, len, true);
      m_log.back().reportId = requested;
    } else {
      LogLocked(SimTransfer::Kind::GetFeature, data, data != nullptr && len > 0 ? 1 : 0, false);
    }
  }
  if (counted) WaitUntil(deadline);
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
  LogLocked(SimTransfer::Kind::Write, data, len, false);
  return false;
}

}  // namespace tavro::device::sim
