// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DeviceLock.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/DeviceLockOs.h"

namespace tavro::platform {
namespace {

std::mutex g_mutex;
std::map<std::string, std::weak_ptr<void>> g_held;

// The lock's identity: the full path, so that the same relative name in two
// folders (two simulated chips) is two locks, as two files are for flock. A
// device path (\\?\hid#...) is full already.
std::string FullPath(const std::string& given) {
  if (given.rfind("\\\\", 0) == 0) return given;
  std::error_code ec;
  const std::filesystem::path full =
      std::filesystem::absolute(std::filesystem::path(std::u8string(given.begin(), given.end())), ec)
          .lexically_normal();
  if (ec) return given;
  const std::u8string u = full.u8string();
  return std::string(u.begin(), u.end());
}

using SystemLock = std::shared_ptr<void> (*)(const std::string&, const std::string&, LockResult&);

// One holder per path in this process: a later acquire shares it.
DeviceLockGrant Acquire(const std::string& path, SystemLock take) {
  std::lock_guard<std::mutex> lock(g_mutex);
  DeviceLockGrant grant;
  const std::string key = FullPath(path);
  if (auto held = g_held[key].lock()) {
    grant.result = LockResult::Acquired;
    grant.token = held;
    return grant;
  }
  LockResult result = LockResult::Failed;
  std::shared_ptr<void> holder = take(path, key, result);
  if (!holder) {
    grant.result = result == LockResult::Acquired ? LockResult::Failed : result;
    return grant;
  }
  g_held[key] = holder;
  grant.result = LockResult::Acquired;
  grant.fresh = true;
  grant.token = std::move(holder);
  return grant;
}

}  // namespace

namespace detail {

std::uint64_t LockNameHash(std::string_view fullPath, bool caseFold) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : fullPath) {
    if (caseFold) {
      if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
      if (c == '/') c = '\\';
    }
    h = (h ^ c) * 1099511628211ull;
  }
  return h;
}

}  // namespace detail

DeviceLockGrant AcquireDeviceLock(const std::string& path) { return Acquire(path, detail::LockNode); }

DeviceLockGrant AcquireFileLock(const std::string& path) { return Acquire(path, detail::LockName); }

}  // namespace tavro::platform
