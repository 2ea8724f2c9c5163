// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgressPaint.h"

#include <algorithm>

#include "platform/Desktop.h"

namespace tavro::platform {

int ProgressFillWidth(int innerWidth, int lower, int upper, int pos) {
  if (innerWidth <= 0 || upper <= lower) return 0;
  const long long done = std::clamp(pos, lower, upper) - static_cast<long long>(lower);
  return static_cast<int>(done * innerWidth / (static_cast<long long>(upper) - lower));
}

void PaintProgressBar(DrawContext& dc, const Rect& client, int lower, int upper, int pos,
                      bool smooth) {
  if (client.IsEmpty()) return;
  Desktop& d = CurrentDesktop();
  dc.FillSolidRect(client, d.SystemColor(SysColor::BtnFace));
  dc.Draw3dRect(client, d.SystemColor(SysColor::BtnShadow), d.SystemColor(SysColor::BtnHighlight));
  const Rect inner{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
  if (inner.IsEmpty()) return;
  const int fill = ProgressFillWidth(inner.Width(), lower, upper, pos);
  if (fill <= 0) return;
  const Color bar = d.SystemColor(SysColor::Highlight);
  if (smooth) {
    dc.FillSolidRect({inner.left, inner.top, inner.left + fill, inner.bottom}, bar);
    return;
  }
  // Blocks two thirds of the bar's height wide with a two-pixel gap; the
  // last block ends exactly at the filled width (cut, or widened over what
  // would be a trailing gap).
  const int block = std::max(2, inner.Height() * 2 / 3);
  const int end = inner.left + fill;
  for (int x = inner.left; x < end; x += block + 2) {
    int right = std::min(x + block, end);
    if (end - right <= 2) right = end;
    dc.FillSolidRect({x, inner.top, right, inner.bottom}, bar);
  }
}

}  // namespace tavro::platform
