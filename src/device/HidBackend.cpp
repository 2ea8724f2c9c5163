// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/HidBackend.h"

#include <cstdlib>
#include <mutex>

#include "device/sim/SimProgrammer.h"
#include "device/sim/SimSetup.h"

namespace tavro::device {

namespace {

// The user-interface thread and a worker both reach the backend: creating
// and replacing it happens under this lock.
std::mutex& BackendMutex() {
  // Built on first use, which C++ makes thread-safe, so the lock exists however early the backend
  // is asked for.
  static std::mutex m;
  return m;
}

// Touch the slot only with BackendMutex held. It is empty until a backend is installed or first
// needed.
std::unique_ptr<platform::hid::HidPlatform>& BackendSlot() {
  static std::unique_ptr<platform::hid::HidPlatform> slot;
  return slot;
}

}  // namespace

// Checking and creating under one lock makes two simultaneous first calls share one backend. The
// lock ends on return but the reference lives on, so a backend must not be destroyed while another
// thread still uses it.
HidPlatform& CurrentHidPlatform() {
  std::lock_guard<std::mutex> lock(BackendMutex());
  std::unique_ptr<HidPlatform>& slot = BackendSlot();
  if (!slot) slot = MakeNativeHidPlatform();
  return *slot;
}

// The caller owns the returned backend, and dropping it destroys it along with what references
// from CurrentHidPlatform point to. Installing null empties the slot, and the next use creates the
// native backend again.
std::unique_ptr<platform::hid::HidPlatform> InstallHidPlatform(std::unique_ptr<platform::hid::HidPlatform> platform) {
  std::lock_guard<std::mutex> lock(BackendMutex());
  std::unique_ptr<platform::hid::HidPlatform> previous = std::move(BackendSlot());
  BackendSlot() = std::move(platform);
  return previous;
}

std::unique_ptr<platform::hid::HidPlatform> MakeNativeHidPlatform() {
  return platform::hid::MakeNativeHidPlatform();
}

// A non-empty argument wins over the environment variable. The backend is replaced only after both
// parsing and creation succeed, so a false return leaves the current one in place.
bool SelectHidBackend(const std::string& simulate, std::string& error) {
  error.clear();
  std::string text = simulate;
  std::string origin = "--simulate";
  if (text.empty()) {
    const char* env = std::getenv("TAVRO_SIMULATE");
    if (env != nullptr && *env != '\0') {
      text = env;
      origin = "TAVRO_SIMULATE";
    }
  }
  if (text.empty()) {
    // No simulation asked for: the native backend, created on first use
    // (a backend a test installed beforehand stays).
    return true;
  }
  sim::SimSetup setup;
  if (!sim::ParseSimSetup(text, setup, error, origin)) return false;
  std::unique_ptr<sim::SimProgrammer> sim = sim::SimProgrammer::Create(setup, error);
  if (!sim) return false;
  // The previous backend is discarded here and so destroyed; call this before anything holds a
  // handle or reference from it.
  InstallHidPlatform(std::move(sim));
  return true;
}

}  // namespace tavro::device
