// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the main view's children stand: template 101 in dialog units,
// converted with the dialog font's base units, then fitted to the view's
// actual height. GTK's menu, toolbar and status bar are taller than the
// ones the template was drawn for, so when the view is shorter than the
// template the hex editor gives up the difference, and a taller view gives
// it the extra (the line and the link keep their distance to the bottom):
// the editor stays whole and nothing is cut off.
#include "platform/Geometry.h"

namespace tavro::view {

struct FormLayout {
  platform::Rect editor;
  platform::Rect line;
  platform::Rect link;        // sized to its caption, right edge and centre kept
  platform::Point embossed;   // top left of the embossed "Tavro"
};

// clientWidth/Height: the view's client size; baseX/baseY: the dialog
// font's base units; linkText: the caption's extent in the link's font.
FormLayout LayoutForm(int clientWidth, int clientHeight, int baseX, int baseY, platform::Size linkText);

}  // namespace tavro::view
