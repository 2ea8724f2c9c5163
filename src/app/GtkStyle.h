// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tightens GTK's spacing of the toolbar, its buttons, the drop-down list and
// the menu bar, so that the fixed 367 x 460 window holds what the program
// was laid out for. No-op off GTK or when GTK's style calls are missing.
namespace tavro::app {

void ApplyCompactGtkStyle();

}  // namespace tavro::app
