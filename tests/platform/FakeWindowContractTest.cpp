// SPDX-License-Identifier: GPL-3.0-or-later
// The fake window backend against the window contract.
#include "WindowContract.h"

#include "platform/fake/FakeWindow.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class FakeWindowContract : public WindowContract {
 protected:
  FakeWindowContract() { window.Attach(&handler); }
  platform::Window& Services() override { return window; }
  void SetOwnerHook(std::function<void(const platform::OwnerMouseEvent&)> hook) override {
    window.SetOwnerHook(std::move(hook));
  }
  // One round of the fake's "event loop": a due paint, then every active timer.
  bool RunUntil(const std::function<bool()>& pred) override {
    for (int round = 0; round < 1000; ++round) {
      if (pred()) return true;
      window.PaintIfNeeded();
      if (round == 0 && window.PaintCount() == 0) window.Paint();  // shown: painted once
      for (const auto& [id, ms] : std::map<unsigned, unsigned>(window.Timers())) window.FireTimer(id);
    }
    return pred();
  }

  platform::fake::FakeWindow window{200, 150};
};

}  // namespace

TAVRO_WINDOW_CONTRACT_TESTS(FakeWindowContract)
