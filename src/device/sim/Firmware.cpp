// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/sim/Firmware.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "device/Protocol.h"
#include "platform/DeviceLock.h"
#include "platform/FileNames.h"

namespace tavro::device::sim {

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

std::unique_ptr<Firmware> Firmware::Create(const SimSetup& setup, std::string& error) {
  std::unique_ptr<Firmware> fw(new Firmware(setup));
  if (setup.socket != SimSocket::Chip || setup.file.empty()) return fw;

  std::FILE* f = platform::OpenFileUtf8(setup.file, "rb");
  if (f == nullptr) {
    if (errno == ENOENT) return fw;  // a fresh chip: all 0xFF until written
    error = "cannot read chip file '" + setup.file + "': " + std::strerror(errno);
    return nullptr;
  }
  // Shorter file: the rest stays 0xFF; longer file: only the chip's share.
  const std::size_t got = std::fread(fw->m_memory.data(), 1, fw->m_memory.size(), f);
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed) {
    error = "cannot read chip file '" + setup.file + "': " + std::strerror(err);
    return nullptr;
  }
  (void)got;
  return fw;
}

Firmware::Firmware(const SimSetup& setup)
    : m_setup(setup), m_memory(setup.Capacity(), 0xFF), m_selectedType(setup.chipType) {}

bool Firmware::Present() const { return m_setup.socket != SimSocket::Absent && !m_unplugged; }

bool Firmware::Attach() {
  if (m_attached) return true;
  if (!m_setup.file.empty()) {
    // By name as well: a file that is not there yet is locked before a
    // write back makes it, so two writers never share it.
    platform::DeviceLockGrant grant = platform::AcquireFileLock(m_setup.file);
    if (grant.result == platform::LockResult::Busy) return false;
    if (grant.fresh) Reload();
    m_fileLock = std::move(grant.token);
  }
  m_attached = true;
  return true;
}

void Firmware::Detach() {
  m_attached = false;
  m_fileLock.reset();
}

void Firmware::Reload() {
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

bool Firmware::Count() {
  ++m_transfers;
  if (m_setup.unplugAt != 0 && m_transfers >= m_setup.unplugAt) {
    m_unplugged = true;
    Detach();
    return false;
  }
  if (m_setup.failAt != 0 && m_transfers == m_setup.failAt && !m_failAtUsed) {
    m_failAtUsed = true;
    return false;
  }
  return true;
}

bool Firmware::WriteBack(std::uint32_t offset) {
  if (m_setup.file.empty()) return true;
  bool whole = false;
  std::FILE* f = platform::OpenFileUtf8(m_setup.file, "r+b");
  if (f == nullptr) {
    if (errno != ENOENT) return false;
    f = platform::OpenFileUtf8(m_setup.file, "wb");
    if (f == nullptr) return false;
    whole = true;
    if (!m_fileLock && m_attached) {
      // The attach could not lock it (Failed): now that the file is there.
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

bool Firmware::StoreBlock(std::uint8_t block, const std::uint8_t* bytes) {
  if (m_memory.empty()) return true;  // no chip: the programmer writes into the void
  if (m_setup.writeProtect) return true;  // the chip ignores the write; nobody is told
  const auto capacity = static_cast<std::uint32_t>(m_memory.size());
  // Capacities are multiples of 64, so the block stays contiguous after the wrap.
  const std::uint32_t offset = (static_cast<std::uint32_t>(block) * WRITE_BLOCK_SIZE) % capacity;
  std::uint8_t old[WRITE_BLOCK_SIZE];
  std::memcpy(old, m_memory.data() + offset, WRITE_BLOCK_SIZE);
  std::memcpy(m_memory.data() + offset, bytes, WRITE_BLOCK_SIZE);
  if (!WriteBack(offset)) {
    std::memcpy(m_memory.data() + offset, old, WRITE_BLOCK_SIZE);
    return false;
  }
  return true;
}

bool Firmware::Set(const std::uint8_t* data, std::size_t len) {
  if (data == nullptr || len == 0 || !Count()) return false;
  if (data[0] == REPORT_ID_CHIP && len >= 2) {
    m_selectedType = data[1];
    m_readAddress = 0;
    return true;
  }
  if (data[0] == REPORT_ID_DATA && len >= DATA_REPORT_LENGTH)
    return StoreBlock(data[1], data + WRITE_DATA_OFFSET);
  return false;
}

bool Firmware::Get(std::uint8_t* data, std::size_t len) {
  if (data == nullptr || len == 0 || !Count()) return false;
  if (data[0] == REPORT_ID_CHIP) {
    std::uint8_t code = 0;
    if (m_setup.ident) code = *m_setup.ident;
    else if (m_setup.socket == SimSocket::Chip) code = static_cast<std::uint8_t>(m_setup.chipType + 1);
    std::memset(data, 0, len < IDENTIFY_REPLY_LENGTH ? len : IDENTIFY_REPLY_LENGTH);
    data[0] = code;
    return true;
  }
  if (data[0] == REPORT_ID_DATA) {
    std::memset(data, 0, len < DATA_REPORT_LENGTH ? len : DATA_REPORT_LENGTH);
    const std::size_t n = len < READ_BLOCK_SIZE ? len : READ_BLOCK_SIZE;
    if (m_memory.empty()) {
      std::memset(data, 0xFF, n);  // an empty socket reads as a floating bus
    } else {
      const auto capacity = static_cast<std::uint32_t>(m_memory.size());
      for (std::size_t i = 0; i < n; ++i) data[i] = m_memory[(m_readAddress + i) % capacity];
      m_readAddress = static_cast<std::uint32_t>((m_readAddress + READ_BLOCK_SIZE) % capacity);
    }
    return true;
  }
  return false;
}

}  // namespace tavro::device::sim
