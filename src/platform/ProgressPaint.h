// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a progress bar looks, drawn through any DrawContext: a sunken one-pixel
// border, the button face inside, and the done part in the highlight colour,
// as one smooth bar or as blocks.
#include "platform/DrawContext.h"

namespace tavro::platform {

// The width of the filled part of an inner width for a position in a range.
int ProgressFillWidth(int innerWidth, int lower, int upper, int pos);

void PaintProgressBar(DrawContext& dc, const Rect& client, int lower, int upper, int pos,
                      bool smooth);

}  // namespace tavro::platform
