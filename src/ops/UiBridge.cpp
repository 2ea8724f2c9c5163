// SPDX-License-Identifier: GPL-3.0-or-later
#include "ops/UiBridge.h"

#include <memory>
#include <utility>

namespace tavro::ops {

// Moves host calls to the user-interface thread through m_dispatcher, sending where the caller
// must wait for the handler and posting where it need not.
UiBridge::UiBridge(std::function<void()> wake) : m_dispatcher(std::move(wake)) {}

void UiBridge::SendStatus(int kind, int value) {
  m_dispatcher.Send([this, kind, value] { HandleStatus(kind, value); });
}

void UiBridge::PostStatus(int kind, int value) {
  m_dispatcher.Post([this, kind, value] { HandleStatus(kind, value); });
}

void UiBridge::EnableDeviceCommands(bool enable) {
  // The calling thread decides the origin: here the handler runs at once with fromWorker false,
  // elsewhere it is queued with true.
  if (m_dispatcher.OnUiThread()) {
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
  // Copies of the task share one vector, so the bytes are not duplicated.
  m_dispatcher.Send([this, shared] { HandleImage(std::move(*shared)); });
}

}  // namespace tavro::ops
