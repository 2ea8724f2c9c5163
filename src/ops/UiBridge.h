// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the calls a worker makes on its front end cross to the
// user-interface thread. A front end with windows derives from it and
// supplies the handlers, which always run on that thread, in the order the
// calls were made:
// - status sends wait until handled (run at once on the UI thread itself);
// - status posts, progress steps included, are queued and never make the
//   worker wait: the progress bar shows the latest step the next time the
//   UI thread runs;
// - the re-enabling of the device commands is queued like a post;
// - the image replacement waits until the new image is in place, so the
//   final state posted after it finds the image already shown.
// The UI thread is the constructing thread until Dispatcher().BindUiThread().
// Shutdown() drops what is queued and releases a waiting worker; nothing
// reaches the handlers after it.

#include <cstdint>
#include <functional>
#include <vector>

#include "ops/OpsHost.h"
#include "ops/StatusDispatcher.h"

namespace tavro::ops {

class UiBridge : public OpsHost {
 public:
  // wake: schedules Dispatcher().Pump() on the UI thread; called from any
  // thread when work was queued for an idle UI thread.
  explicit UiBridge(std::function<void()> wake);

  StatusDispatcher& Dispatcher() { return m_dispatcher; }
  void Shutdown() { m_dispatcher.Shutdown(); }
  bool IsShutDown() const { return m_dispatcher.IsShutDown(); }

  void SendStatus(const OpStatus& status) override;
  void PostStatus(const OpStatus& status) override;
  void EnableDeviceCommands(bool enable) override;
  void ReplaceImage(std::vector<std::uint8_t> bytes) override;

 protected:
  // UI thread. fromWorker: the call came from a worker (its re-enabling at
  // its end), not from an operation run on the UI thread.
  virtual void HandleStatus(const OpStatus& status) = 0;
  virtual void HandleDeviceCommands(bool enable, bool fromWorker) = 0;
  virtual void HandleImage(std::vector<std::uint8_t> bytes) = 0;

 private:
  StatusDispatcher m_dispatcher;
};

}  // namespace tavro::ops
