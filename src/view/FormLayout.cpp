// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/FormLayout.h"

#include <algorithm>

#include "res/Resources.h"

namespace tavro::view {
namespace {

platform::Rect ToPixels(const res::DialogControlRes& c, int bx, int by) {
  const int left = res::DluToPixelsX(c.x, bx);
  const int top = res::DluToPixelsY(c.y, by);
  return {left, top, left + res::DluToPixelsX(c.cx, bx), top + res::DluToPixelsY(c.cy, by)};
}

}  // namespace

FormLayout LayoutForm(int clientWidth, int clientHeight, int baseX, int baseY, platform::Size linkText) {
  const res::DialogRes& form = res::FormTemplate();
  FormLayout out;
  for (const auto& c : form.controls) {
    const platform::Rect r = ToPixels(c, baseX, baseY);
    switch (c.kind) {
      case res::CtlKind::EditBox: out.editor = r; break;
      case res::CtlKind::EtchedLine:
        out.line = r;
        if (out.line.Height() < 2) out.line.bottom = out.line.top + 2;  // etched: two pixel rows
        break;
      case res::CtlKind::Link: {
        const int w = std::min(linkText.cx, r.Width() + r.left);
        const int h = linkText.cy;
        const int centre = (r.top + r.bottom) / 2;
        out.link = {r.right - w, centre - h / 2, r.right, centre - h / 2 + h};
        break;
      }
      default: break;
    }
  }
  // The line and the link keep their distance to the bottom; the editor
  // takes (or gives up) the difference, never less than 16 pixels high.
  const int formHeight = res::DluToPixelsY(form.cy, baseY);
  int delta = clientHeight - formHeight;
  delta = std::max(delta, 16 - out.editor.Height());
  out.editor.bottom += delta;
  out.line.top += delta;
  out.line.bottom += delta;
  out.link.top += delta;
  out.link.bottom += delta;
  // Keep the editor inside the view's width as well.
  out.editor.right = std::min(out.editor.right, std::max(out.editor.left + 16, clientWidth - out.editor.left));
  out.embossed = {12, clientHeight - 23};
  return out;
}

}  // namespace tavro::view
