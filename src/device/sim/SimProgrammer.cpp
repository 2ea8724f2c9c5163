// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/sim/SimProgrammer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#include <filesystem>
#endif

namespace tavro::device::sim {
namespace {

constexpr std::uint16_t kVendorId = 0x6677;
constexpr std::uint16_t kProductId = 0x0002;
constexpr std::size_t kReadBlock = 16;
constexpr std::size_t kWriteBlock = 64;
constexpr std::size_t kDataReportLength = 68;
constexpr std::size_t kIdentifyLength = 8;

std::FILE* OpenFile(const std::string& path, const char* mode) {
#if defined(_WIN32)
  // Paths are UTF-8 inside the program; the C library wants the wide form.
  const std::filesystem::path p(std::u8string(path.begin(), path.end()));
  std::wstring wmode(mode, mode + std::strlen(mode));
  return _wfopen(p.c_str(), wmode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

}  // namespace

std::unique_ptr<SimProgrammer> SimProgrammer::Create(const SimSetup& setup, std::string& error) {
  std::unique_ptr<SimProgrammer> sim(new SimProgrammer(setup));
  if (setup.socket != SimSocket::Chip || setup.file.empty()) return sim;

  std::FILE* f = OpenFile(setup.file, "rb");
  if (f == nullptr) {
    if (errno == ENOENT) return sim;  // a fresh chip: all 0xFF until written
    error = "cannot read chip file '" + setup.file + "': " + std::strerror(errno);
    return nullptr;
  }
  // Shorter file: the rest stays 0xFF; longer file: only the chip's share.
  const std::size_t got = std::fread(sim->memory_.data(), 1, sim->memory_.size(), f);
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
    : setup_(setup), memory_(setup.Capacity(), 0xFF), selectedType_(setup.chipType) {}

std::vector<SimTransfer> SimProgrammer::Transfers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {log_.begin(), log_.end()};
}

void SimProgrammer::ClearTransfers() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

std::uint64_t SimProgrammer::FeatureTransferCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return featureTransfers_;
}

std::size_t SimProgrammer::OpenHandleCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handles_.size();
}

std::vector<std::uint8_t> SimProgrammer::Memory() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_;
}

std::uint8_t SimProgrammer::SelectedChipType() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return selectedType_;
}

bool SimProgrammer::PresentLocked() const {
  return setup_.socket != SimSocket::Absent && !unplugged_;
}

bool SimProgrammer::HandleOpenLocked(platform::hid::HidHandle h) const {
  return PresentLocked() && handles_.count(h) != 0;
}

bool SimProgrammer::Enumerate(std::vector<platform::hid::HidInterfaceInfo>& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  out.clear();
  if (!PresentLocked()) return true;
  platform::hid::HidInterfaceInfo info;
  info.path = kPath;
  info.idsKnown = true;
  info.vendorId = kVendorId;
  info.productId = kProductId;
  out.push_back(info);
  return true;
}

HidHandle SimProgrammer::Open(const std::string& path, OpenFailure* why) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!PresentLocked() || path != kPath) {
    if (why) *why = OpenFailure::Gone;
    return kInvalidHandle;
  }
  if (!setup_.file.empty() && handles_.empty()) {
    platform::DeviceLockGrant grant = platform::AcquireDeviceLock(setup_.file);
    // A file that is not there yet is locked once a write back makes it.
    if (grant.result == platform::LockResult::Busy) {
      if (why) *why = OpenFailure::Busy;
      return kInvalidHandle;
    }
    if (grant.fresh) ReloadLocked();
    fileLock_ = std::move(grant.token);
  }
  // Shared access: every open gets a handle of its own.
  const HidHandle h = nextHandle_++;
  handles_.insert(h);
  if (why) *why = OpenFailure::None;
  return h;
}

void SimProgrammer::Close(platform::hid::HidHandle h) {
  std::lock_guard<std::mutex> lock(mutex_);
  handles_.erase(h);
  if (handles_.empty()) fileLock_.reset();
}

void SimProgrammer::ReloadLocked() {
  if (memory_.empty()) return;
  std::FILE* f = OpenFile(setup_.file, "rb");
  if (f == nullptr) return;
  std::vector<std::uint8_t> fresh(memory_.size(), 0xFF);
  const std::size_t got = std::fread(fresh.data(), 1, fresh.size(), f);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  (void)got;
  if (!failed) memory_ = std::move(fresh);
}

bool SimProgrammer::GetAttributes(platform::hid::HidHandle h, std::uint16_t& vendorId, std::uint16_t& productId) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!HandleOpenLocked(h)) return false;
  vendorId = kVendorId;
  productId = kProductId;
  return true;
}

bool SimProgrammer::CopyString(platform::hid::HidHandle h, const char* text, char16_t* buf, std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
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
  ++featureTransfers_;
  if (setup_.unplugAt != 0 && featureTransfers_ >= setup_.unplugAt) {
    unplugged_ = true;
    handles_.clear();
    fileLock_.reset();
    return false;
  }
  if (setup_.failAt != 0 && featureTransfers_ == setup_.failAt && !failAtUsed_) {
    failAtUsed_ = true;
    return false;
  }
  return true;
}

void SimProgrammer::LogLocked(SimTransfer::Kind kind, const std::uint8_t* data, std::size_t len,
                              bool ok) {
  SimTransfer t{kind, data != nullptr && len > 0 ? data[0] : std::uint8_t{0}, {}, ok};
  if (data != nullptr) t.bytes.assign(data, data + len);
  if (log_.size() >= kMaxLoggedTransfers) log_.pop_front();
  log_.push_back(std::move(t));
}

void SimProgrammer::WaitUntil(std::chrono::steady_clock::time_point deadline) const {
  using namespace std::chrono;
  // Sleep until shortly before the deadline (the scheduler oversleeps by
  // tens of microseconds), then spin the rest for an exact transfer time.
  constexpr auto kSpin = microseconds(150);
  auto now = steady_clock::now();
  if (deadline - now > kSpin) std::this_thread::sleep_for(deadline - now - kSpin);
  while (steady_clock::now() < deadline) {
  }
}

bool SimProgrammer::WriteBackLocked(std::uint32_t offset) {
  if (setup_.file.empty()) return true;
  bool whole = false;
  std::FILE* f = OpenFile(setup_.file, "r+b");
  if (f == nullptr) {
    if (errno != ENOENT) return false;
    f = OpenFile(setup_.file, "wb");
    if (f == nullptr) return false;
    whole = true;
    if (!fileLock_ && !handles_.empty()) {
      platform::DeviceLockGrant grant = platform::AcquireDeviceLock(setup_.file);
      if (grant.result == platform::LockResult::Busy) {  // another process made it meanwhile
        std::fclose(f);
        return false;
      }
      fileLock_ = std::move(grant.token);
    }
  } else if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) < static_cast<long>(memory_.size())) {
    // A short file is brought to the chip's full size, so it always mirrors
    // the chip.
    whole = true;
  }
  bool ok;
  if (whole) {
    ok = std::fseek(f, 0, SEEK_SET) == 0 &&
         std::fwrite(memory_.data(), 1, memory_.size(), f) == memory_.size();
  } else {
    ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fwrite(memory_.data() + offset, 1, kWriteBlock, f) == kWriteBlock;
  }
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool SimProgrammer::StoreBlockLocked(std::uint8_t block, const std::uint8_t* bytes) {
  if (memory_.empty()) return true;  // no chip: the programmer writes into the void
  if (setup_.writeProtect) return true;  // the chip ignores the write; nobody is told
  const auto capacity = static_cast<std::uint32_t>(memory_.size());
  // Capacities are multiples of 64, so the block stays contiguous after the wrap.
  const std::uint32_t offset = (static_cast<std::uint32_t>(block) * kWriteBlock) % capacity;
  std::uint8_t old[kWriteBlock];
  std::memcpy(old, memory_.data() + offset, kWriteBlock);
  std::memcpy(memory_.data() + offset, bytes, kWriteBlock);
  if (!WriteBackLocked(offset)) {
    std::memcpy(memory_.data() + offset, old, kWriteBlock);
    return false;
  }
  return true;
}

bool SimProgrammer::SetFeature(platform::hid::HidHandle h, const std::uint8_t* data, std::size_t len) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(setup_.latencyUs);
  bool ok = false;
  bool counted = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (HandleOpenLocked(h) && data != nullptr && len > 0) {
      counted = true;
      if (CountFeatureTransferLocked()) {
        if (data[0] == 1 && len >= 2) {
          selectedType_ = data[1];
          readAddress_ = 0;
          ok = true;
        } else if (data[0] == 2 && len >= kDataReportLength) {
          ok = StoreBlockLocked(data[1], data + 4);
        }
      }
    }
    LogLocked(SimTransfer::Kind::SetFeature, data, len, ok);
  }
  if (counted) WaitUntil(deadline);
  return ok;
}

bool SimProgrammer::GetFeature(platform::hid::HidHandle h, std::uint8_t* data, std::size_t len) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(setup_.latencyUs);
  bool ok = false;
  bool counted = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint8_t requested = 0;
    if (HandleOpenLocked(h) && data != nullptr && len > 0) {
      counted = true;
      requested = data[0];
      if (CountFeatureTransferLocked()) {
        if (requested == 1) {
          std::uint8_t code = 0;
          if (setup_.ident) code = *setup_.ident;
          else if (setup_.socket == SimSocket::Chip) code = static_cast<std::uint8_t>(setup_.chipType + 1);
          std::memset(data, 0, len < kIdentifyLength ? len : kIdentifyLength);
          data[0] = code;
          ok = true;
        } else if (requested == 2) {
          std::memset(data, 0, len < kDataReportLength ? len : kDataReportLength);
          const std::size_t n = len < kReadBlock ? len : kReadBlock;
          if (memory_.empty()) {
            std::memset(data, 0xFF, n);  // an empty socket reads as a floating bus
          } else {
            const auto capacity = static_cast<std::uint32_t>(memory_.size());
            for (std::size_t i = 0; i < n; ++i)
              data[i] = memory_[(readAddress_ + i) % capacity];
            readAddress_ = static_cast<std::uint32_t>((readAddress_ + kReadBlock) % capacity);
          }
          ok = true;
        }
      }
    }
    if (ok) {
      LogLocked(SimTransfer::Kind::GetFeature, data, len, true);
      log_.back().reportId = requested;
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
  std::lock_guard<std::mutex> lock(mutex_);
  got = 0;
  LogLocked(SimTransfer::Kind::Read, nullptr, 0, false);
  return false;
}

bool SimProgrammer::Write(platform::hid::HidHandle h, const std::uint8_t* data, std::size_t len) {
  // Nor does it take output reports.
  std::lock_guard<std::mutex> lock(mutex_);
  LogLocked(SimTransfer::Kind::Write, data, len, false);
  return false;
}

}  // namespace tavro::device::sim
