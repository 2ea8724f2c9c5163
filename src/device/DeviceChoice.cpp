// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/DeviceChoice.h"

#include <mutex>

#include "device/HidBackend.h"

namespace tavro::device {
namespace {
// Guards g_chosen. The lock covers only the string copy, so no call into a backend runs while it
// is held.
std::mutex g_mutex;
std::string g_chosen;
}  // namespace

void ChooseDevicePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_chosen = path;
}

// Returns a copy taken under the lock, so a later ChooseDevicePath cannot change a path already in
// use.
std::string ChosenDevicePath() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_chosen;
}

ProgrammerLink ChosenProgrammer() { return ProgrammerLink{&CurrentHidPlatform(), ChosenDevicePath()}; }

std::vector<std::string> ProgrammerPaths() {
  std::vector<platform::hid::HidInterfaceInfo> infos;
  std::vector<std::string> out;
  if (!CurrentHidPlatform().Enumerate(infos)) return out;
  for (const auto& info : infos)
    if (info.idsKnown && info.vendorId == PROGRAMMER_VENDOR_ID && info.productId == PROGRAMMER_PRODUCT_ID)
      out.push_back(info.path);
  return out;
}

DeviceResult ProgrammerHold::Acquire() {
  // Dropping an earlier hold first keeps a repeated call from losing the old handle; after a
  // failed call nothing is held.
  Release();
  const DeviceResult r =
      HidDevice::Open(m_handle, PROGRAMMER_VENDOR_ID, nullptr, PROGRAMMER_PRODUCT_ID, nullptr);
  if (r == DeviceResult::Busy) {
    // Name the interface that refused: the chosen one, else the first busy one.
    m_busyPath = ChosenDevicePath();
    if (m_busyPath.empty()) {
      // Open reports Busy without a path, so each programmer is tried again. A trial that opens is
      // closed at once, and the path stays empty if none is busy any more.
      for (const std::string& path : ProgrammerPaths()) {
        OpenFailure why = OpenFailure::None;
        const HidHandle h = CurrentHidPlatform().Open(path, &why);
        if (h != kInvalidHandle) CurrentHidPlatform().Close(h);
        if (why == OpenFailure::Busy) {
          m_busyPath = path;
          break;
        }
      }
    }
  }
  if (r != DeviceResult::Ok) m_handle = INVALID_DEVICE_HANDLE;
  return r;
}

void ProgrammerHold::Release() {
  if (m_handle != INVALID_DEVICE_HANDLE) HidDevice::Close(m_handle);
  // Makes a second Release, such as the destructor's, do nothing.
  m_handle = INVALID_DEVICE_HANDLE;
}

}  // namespace tavro::device
