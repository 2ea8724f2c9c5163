// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/UiBridge.h"

#include <memory>
#include <utility>

namespace tavro::ops {

// Wraps each worker call in a task that owns its arguments and hands it to the dispatcher, whose
// single queue keeps the calls in order.
UiBridge::UiBridge(std::function<void()> wake) : m_dispatcher(std::move(wake)) {}

void UiBridge::SendStatus(const OpStatus& status) {
  m_dispatcher.Send([this, status] { HandleStatus(status); });
}

void UiBridge::PostStatus(const OpStatus& status) {
  // Captured by copy: the caller's reference may be gone when the queue reaches this task.
  m_dispatcher.Post([this, status] { HandleStatus(status); });
}

void UiBridge::EnableDeviceCommands(bool enable) {
  if (m_dispatcher.OnUiThread()) {
    // Runs at once, ahead of anything still queued.
    if (!m_dispatcher.IsShutDown()) HandleDeviceCommands(enable, false);
    return;
  }
  m_dispatcher.Post([this, enable] { HandleDeviceCommands(enable, true); });
}

void UiBridge::ReplaceImage(std::vector<std::uint8_t> bytes) {
  if (m_dispatcher.OnUiThread()) {
    if (!m_dispatcher.IsShutDown()) HandleImage(std::move(bytes));
    return;
  }
  // The task may be dropped unrun at shutdown, so it owns the bytes.
  auto shared = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
  // Moving out of the shared bytes is sound because a queued task runs at most once.
  m_dispatcher.Send([this, shared] { HandleImage(std::move(*shared)); });
}

}  // namespace tavro::ops
