/*
 * Keeps the process's single HID backend in one mutex-guarded slot and decides what goes into it.
 * SelectHidBackend installs a simulated programmer when one is asked for; otherwise the slot stays
 * as it is and CurrentHidPlatform fills an empty one with the native backend. References from
 * CurrentHidPlatform do not own the backend, so selection belongs before the first use.
 */
#include "platform/hid/HidBackend.h"

#include <cstdlib>
#include <mutex>

#include "platform/hid/sim/SimProgrammer.h"
#include "platform/hid/sim/SimSpec.h"

#if defined(TAVRO_HID_HIDAPI)
#include "platform/hid/hidapi/HidapiPlatform.h"
#endif

namespace tavro::hid {

#if defined(TAVRO_HID_WIN)
std::unique_ptr<HidPlatform> MakeWindowsHidPlatform();
#endif

namespace {

// A build without a native backend sees no HID interfaces at all.
class NoHidPlatform final : public HidPlatform {
 public:
  // Success with an empty list: callers find no devices, not a failed enumeration.
  bool Enumerate(std::vector<HidInterfaceInfo>& out) override {
    out.clear();
    return true;
  }
  HidHandle Open(const std::string&, OpenFailure* why) override {
    if (why) *why = OpenFailure::Gone;
    return kInvalidHandle;
  }
  void Close(HidHandle) override {}
  bool GetAttributes(HidHandle, std::uint16_t&, std::uint16_t&) override { return false; }
  bool GetManufacturerString(HidHandle, char16_t*, std::size_t) override { return false; }
  bool GetProductString(HidHandle, char16_t*, std::size_t) override { return false; }
  bool SetFeature(HidHandle, const std::uint8_t*, std::size_t) override { return false; }
  bool GetFeature(HidHandle, std::uint8_t*, std::size_t) override { return false; }
  bool Read(HidHandle, std::uint8_t*, std::size_t, std::size_t& got) override {
    got = 0;
    return false;
  }
  bool Write(HidHandle, const std::uint8_t*, std::size_t) override { return false; }
};

// The user-interface thread and a worker both reach the backend: creating
// and replacing it happens under this lock.
std::mutex& BackendMutex() {
  static std::mutex m;
  return m;
}

// Touch the slot only with BackendMutex held; it is null until a backend is created or installed.
std::unique_ptr<HidPlatform>& BackendSlot() {
  static std::unique_ptr<HidPlatform> slot;
  return slot;
}

}  // namespace

HidPlatform& CurrentHidPlatform() {
  std::lock_guard<std::mutex> lock(BackendMutex());
  std::unique_ptr<HidPlatform>& slot = BackendSlot();
  // The lock is held here and std::mutex is not recursive, so building a backend must not call
  // back into this function or InstallHidPlatform.
  if (!slot) slot = MakeNativeHidPlatform();
  return *slot;
}

// The caller receives the old backend, or null if there was none. Installing null empties the
// slot, so the next CurrentHidPlatform call builds the native one.
std::unique_ptr<HidPlatform> InstallHidPlatform(std::unique_ptr<HidPlatform> platform) {
  std::lock_guard<std::mutex> lock(BackendMutex());
  std::unique_ptr<HidPlatform> previous = std::move(BackendSlot());
  BackendSlot() = std::move(platform);
  return previous;
}

std::unique_ptr<HidPlatform> MakeNativeHidPlatform() {
#if defined(TAVRO_HID_WIN)
  return MakeWindowsHidPlatform();
#elif defined(TAVRO_HID_HIDAPI)
  return MakeHidapiHidPlatform();
#else
  return std::make_unique<NoHidPlatform>();
#endif
}

// A non-empty argument wins over the environment variable. On false the installed backend is
// untouched.
bool SelectHidBackend(const std::string& simulate, std::string& error) {
  error.clear();
  std::string text = simulate;
  std::string origin = "--simulate";
  if (text.empty()) {
    const char* env = std::getenv("TAVRO_SIMULATE");
    // A variable set to nothing counts as unset.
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
  SimSpec spec;
  if (!ParseSimSpec(text, spec, error, origin)) return false;
  std::unique_ptr<SimProgrammer> sim = SimProgrammer::Create(spec, error);
  if (!sim) return false;
  // The returned previous backend is dropped, which destroys it here.
  InstallHidPlatform(std::move(sim));
  return true;
}

}  // namespace tavro::hid
