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
  const int formHeight = res::DluToPixelsY(form.cy, baseY);
  const int deficit = std::max(0, formHeight - clientHeight);
  if (deficit > 0) {
    const int give = std::min(deficit, std::max(0, out.editor.Height() - 16));
    out.editor.bottom -= give;
    out.line.top -= give;
    out.line.bottom -= give;
    out.link.top -= give;
    out.link.bottom -= give;
  }
  // Keep the editor inside the view's width as well.
  out.editor.right = std::min(out.editor.right, std::max(out.editor.left + 16, clientWidth - out.editor.left));
  out.embossed = {12, clientHeight - 23};
  return out;
}

}  // namespace tavro::view
