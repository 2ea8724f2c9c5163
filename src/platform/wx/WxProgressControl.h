// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A self-painted progress bar (GTK3's themed wxGauge is a thin line): range,
// position and delta clamped into the range, a sunken border and the bar in
// the system highlight colour, smooth or in blocks. The ProgressControl
// object may outlive its window (a parent destroys its children): it then
// keeps its values and touches no window.
#include <memory>

#include <wx/window.h>

#include "platform/Window.h"

namespace tavro::platform::wx {

// A child progress bar of parent, hidden until moved to a non-empty rect.
std::unique_ptr<ProgressControl> CreateWxProgressControl(wxWindow* parent, bool smooth);
// The window behind a control made by CreateWxProgressControl (nullptr once
// destroyed, or for another kind of control).
wxWindow* ProgressWindowOf(ProgressControl& control);

}  // namespace tavro::platform::wx
