// SPDX-License-Identifier: GPL-3.0-or-later
// The wx window backend against the window contract the fake one also
// passes (tests/platform/FakeWindowContractTest.cpp).
#include <wx/frame.h>

#include "platform/WindowContract.h"
#include "platform/wx/WxControlHost.h"
#include "support/WxTestSupport.h"

using namespace tavro;
using namespace tavro::test;
using tavro::platform::wx::PumpUntil;

namespace {

// Supplies the wx side of the shared window contract: a real frame and host for each test, the
// host's services as the window under test, and the adapter as the place where the owner's mouse
// hook goes. The contract's own tests are brought in by the macro at the end and reach wx only
// through these overrides.
class WxWindowContract : public WindowContract {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, wxS("contract"), wxPoint(0, 0), wxSize(300, 240));
    host = new platform::wx::WxControlHost(frame, wxID_ANY, &handler, wxPoint(0, 0), wxSize(200, 150));
    frame->Show();
    frame->Raise();
  }
  void TearDown() override {
    frame->Destroy();
    PumpUntil([] { return false; }, 20);
  }
  platform::Window& Services() override { return host->Services(); }
  void SetOwnerHook(std::function<void(const platform::OwnerMouseEvent&)> hook) override {
    host->Adapter().SetOwnerHook(std::move(hook));
  }
  // Conditions are met by running the real event loop, for five seconds at most.
  bool RunUntil(const std::function<bool()>& pred) override { return PumpUntil(pred, 5000); }

  wxFrame* frame = nullptr;
  platform::wx::WxControlHost* host = nullptr;
};

}  // namespace

TAVRO_WINDOW_CONTRACT_TESTS(WxWindowContract)
