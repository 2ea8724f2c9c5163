// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An OpsHost for tests: records every call in the order it was made.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ops/ChipSelection.h"
#include "ops/OpStatus.h"
#include "ops/OpsHost.h"
#include "ops/StatusDispatcher.h"
#include "ops/UiBridge.h"
#include "platform/Desktop.h"
#include "device/HidBackend.h"
#include "device/sim/SimProgrammer.h"

using namespace tavro::device;
using namespace tavro::device::sim;
using namespace tavro::ops;

namespace tavro::test {

enum class Call { Sent, Posted, Tone, Enable, SetSelection, SetType, Replace };

struct Rec {
  Call call;
  int a = 0;
  int b = 0;
  bool operator==(const Rec&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rec& r) {
  static const char* names[] = {"Sent", "Posted", "Tone", "Enable", "SetSelection", "SetType",
                                "Replace"};
  return os << names[static_cast<int>(r.call)] << "(" << r.a << "," << r.b << ")";
}

// Records each call where it is made (any thread), then lets ops::UiBridge
// carry it to the test's thread, which plays the UI thread (sends from it
// run at once; posts wait for a pump).
class TestHost : public UiBridge {
 public:
  TestHost() : UiBridge({}) {}
  StatusDispatcher& dispatcher = Dispatcher();
  // Runs on the UI thread for every notification handled.
  std::function<void(int, int)> onHandled;
  // Runs where each call is made, after it is recorded.
  std::function<void(const Rec&)> onCall;

  void SendStatus(const OpStatus& s) override {
    Record({Call::Sent, s.kind, s.Value()}, s);
    UiBridge::SendStatus(s);
  }
  void PostStatus(const OpStatus& s) override {
    Record({Call::Posted, s.kind, s.Value()}, s);
    UiBridge::PostStatus(s);
  }
  void Tone(unsigned hz, unsigned ms) override { Record({Call::Tone, int(hz), int(ms)}); }
  void EnableDeviceCommands(bool enable) override {
    Record({Call::Enable, enable ? 1 : 0});
    UiBridge::EnableDeviceCommands(enable);
  }
  int GetChipSelection() override { return selection; }
  void SetChipSelection(int index) override {
    Record({Call::SetSelection, index});
    selection = (index >= 0 && index < CHIP_TYPE_COUNT) ? index : -1;
  }
  void SetChipType(ChipType type) override {
    Record({Call::SetType, type});
    ops::SelectChipType(type);
    image = ops::FreshImage();
  }
  std::vector<std::uint8_t> CopyImage(std::size_t count) override {
    std::vector<std::uint8_t> out(count, 0xFF);
    std::copy_n(image.begin(), std::min(count, image.size()), out.begin());
    return out;
  }
  void ReplaceImage(std::vector<std::uint8_t> bytes) override {
    Record({Call::Replace, int(bytes.size())});
    UiBridge::ReplaceImage(std::move(bytes));
  }

  std::vector<Rec> Calls() {
    std::lock_guard lock(m_mutex);
    return m_calls;
  }
  std::vector<Rec> Handled() {
    std::lock_guard lock(m_mutex);
    return m_handled;
  }
  // The status events as they were sent or posted, whole.
  std::vector<OpStatus> Events() {
    std::lock_guard lock(m_mutex);
    return m_events;
  }
  void Clear() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_handled.clear();
    m_events.clear();
  }

  // UI-thread state.
  std::vector<std::uint8_t> image;
  int selection = 1;
  bool commandsEnabled = true;
  int replaced = 0;

 protected:
  void HandleStatus(const OpStatus& s) override { Handle(s.kind, s.Value()); }
  void HandleDeviceCommands(bool enable, bool) override { commandsEnabled = enable; }
  void HandleImage(std::vector<std::uint8_t> bytes) override {
    image = std::move(bytes);
    ++replaced;
  }

 private:
  void Record(Rec r, std::optional<OpStatus> event = std::nullopt) {
    {
      std::lock_guard lock(m_mutex);
      m_calls.push_back(r);
      if (event) m_events.push_back(*event);
    }
    if (onCall) onCall(r);
  }
  void Handle(int kind, int value) {
    {
      std::lock_guard lock(m_mutex);
      m_handled.push_back({Call::Sent, kind, value});
    }
    if (onHandled) onHandled(kind, value);
  }

  std::mutex m_mutex;
  std::vector<Rec> m_calls;
  std::vector<Rec> m_handled;
  std::vector<OpStatus> m_events;
};

// Installs a simulated programmer for one test and puts the previous
// backend back afterwards.
class SimInstall {
 public:
  explicit SimInstall(const std::string& text) {
    device::sim::SimSetup spec;
    std::string error;
    if (!device::sim::ParseSimSetup(text, spec, error)) throw std::runtime_error(error);
    auto sim = device::sim::SimProgrammer::Create(spec, error);
    if (!sim) throw std::runtime_error(error);
    m_sim = sim.get();
    m_previous = device::InstallHidPlatform(std::move(sim));
  }
  ~SimInstall() { device::InstallHidPlatform(std::move(m_previous)); }
  device::sim::SimProgrammer& operator*() const { return *m_sim; }
  device::sim::SimProgrammer* operator->() const { return m_sim; }

 private:
  device::sim::SimProgrammer* m_sim = nullptr;
  std::unique_ptr<platform::hid::HidPlatform> m_previous;
};

// Expected calls of a worker that ends normally: (0,1) sent, state sent,
// steps 0..steps-1 posted, then extra (e.g. Replace), final post, re-enable.
inline std::vector<Rec> WorkerCalls(int state, int steps, int final, std::vector<Rec> beforeFinal = {}) {
  std::vector<Rec> v{{Call::Sent, ops::OPSTATUS_LINK, ops::LINK_PRESENT}, {Call::Sent, ops::OPSTATUS_STATE, state}};
  for (int k = 0; k < steps; ++k) v.push_back({Call::Posted, ops::OPSTATUS_STEP, k});
  v.insert(v.end(), beforeFinal.begin(), beforeFinal.end());
  v.push_back({Call::Posted, ops::OPSTATUS_STATE, final});
  v.push_back({Call::Enable, 1});
  return v;
}

inline std::vector<Rec> AbsentCalls() {
  return {{Call::Posted, ops::OPSTATUS_LINK, ops::LINK_ABSENT}, {Call::Tone, 1200, 70}, {Call::Tone, 1400, 70}};
}

// Fresh process-wide chip values for each test, and a chip type chosen the
// way the chip list does it.
class OpsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ops::g_chipType = 1;
    ops::g_chipCapacity = 0;
  }
  void Select(int type) {
    ops::g_chipType = static_cast<std::uint8_t>(type);
    host.selection = type;
    host.SetChipType(ops::g_chipType);
    host.Clear();
  }
  TestHost host;
};

}  // namespace tavro::test
