// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Window.h"

#include "platform/Desktop.h"

namespace tavro::platform {

// Hands the box to the current desktop, so a window without its own override still shows one.
int Window::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return CurrentDesktop().ShowMessageBox(text, caption, style);
}

}  // namespace tavro::platform
