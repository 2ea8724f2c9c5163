// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/TransferLog.h"

#include <mutex>
#include <string>

#include "device/HidBackend.h"

namespace tavro::device {
namespace {

using platform::hid::HidHandle;

// Decorates another HID backend: calls go straight through to the wrapped one, and the two feature
// calls also leave one line of text once their result is known. SetFeature and GetFeature pick the
// report id out of the buffer, forward the call and hand the outcome to Log, which builds the line
// without a lock and takes the mutex just for the output. LogTransfersTo puts such a wrapper
// around the backend in use.
class TransferLog final : public platform::hid::HidPlatform {
 public:
  TransferLog(std::unique_ptr<HidPlatform> inner, std::FILE* out) : m_inner(std::move(inner)), m_out(out) {}

  bool Enumerate(std::vector<platform::hid::HidInterfaceInfo>& out) override { return m_inner->Enumerate(out); }
  HidHandle Open(const std::string& path, platform::hid::OpenFailure* why) override {
    return m_inner->Open(path, why);
  }
  void Close(HidHandle h) override { m_inner->Close(h); }
  bool GetAttributes(HidHandle h, std::uint16_t& v, std::uint16_t& p) override {
    return m_inner->GetAttributes(h, v, p);
  }
  bool GetManufacturerString(HidHandle h, char16_t* buf, std::size_t bytes) override {
    return m_inner->GetManufacturerString(h, buf, bytes);
  }
  bool GetProductString(HidHandle h, char16_t* buf, std::size_t bytes) override {
    return m_inner->GetProductString(h, buf, bytes);
  }
  bool SetFeature(HidHandle h, const std::uint8_t* data, std::size_t len) override {
    const std::uint8_t id = data != nullptr && len > 0 ? data[0] : 0;
    const bool ok = m_inner->SetFeature(h, data, len);
    Log("send", id, data, len, ok);
    return ok;
  }
  bool GetFeature(HidHandle h, std::uint8_t* data, std::size_t len) override {
    // Taken before the call, because the answer may overwrite byte 0 and the requested id would be
    // lost.
    const std::uint8_t id = data != nullptr && len > 0 ? data[0] : 0;
    const bool ok = m_inner->GetFeature(h, data, len);
    // After a failure the buffer holds no answer, so null is passed and the line shows a dash
    // instead of bytes.
    Log("get ", id, ok ? data : nullptr, len, ok);
    return ok;
  }
  bool Read(HidHandle h, std::uint8_t* data, std::size_t len, std::size_t& got) override {
    return m_inner->Read(h, data, len, got);
  }
  bool Write(HidHandle h, const std::uint8_t* data, std::size_t len) override {
    return m_inner->Write(h, data, len);
  }

 private:
  // "hid: send feature report 2, 68 bytes: 02 05 00 00 ff ff ... ok"
  void Log(const char* dir, std::uint8_t id, const std::uint8_t* data, std::size_t len, bool ok) {
    constexpr std::size_t kShown = 12;
    std::string line = "hid: " + std::string(dir) + " feature report " + std::to_string(id) + ", " +
                       std::to_string(len) + " bytes:";
    if (data != nullptr) {
      // Room for one space, two hex digits and the terminating zero.
      char hex[4];
      for (std::size_t i = 0; i < len && i < kShown; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", data[i]);
        line += hex;
      }
      if (len > kShown) line += " ...";
    } else {
      line += " -";
    }
    line += ok ? " ok\n" : " FAILED\n";
    // Write and flush share one lock, so lines from different threads stay whole.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fputs(line.c_str(), m_out);
    std::fflush(m_out);
  }

  std::unique_ptr<HidPlatform> m_inner;
  // Borrowed: it is not closed here and must stay open while this object is in use.
  std::FILE* m_out;
  std::mutex m_mutex;
};

}  // namespace

std::unique_ptr<platform::hid::HidPlatform> MakeTransferLog(std::unique_ptr<platform::hid::HidPlatform> inner,
                                                      std::FILE* out) {
  return std::make_unique<TransferLog>(std::move(inner), out);
}

void LogTransfersTo(std::FILE* out) {
  // The current backend is taken out first because the wrapper must own what it forwards to.
  std::unique_ptr<platform::hid::HidPlatform> current = InstallHidPlatform(nullptr);
  if (!current) current = MakeNativeHidPlatform();
  InstallHidPlatform(MakeTransferLog(std::move(current), out));
}

}  // namespace tavro::device
