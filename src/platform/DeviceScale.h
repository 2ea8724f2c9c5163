// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window's logical units (the 96-dpi pixels the controls are drawn for)
// against its device pixels, at the window's scale factor (1.5 at 144 dpi
// where the toolkit works in the screen's own pixels, as wxMSW does).
// Where the factor is 1 every conversion is the identity.
#include <cmath>

#include "platform/Geometry.h"

namespace tavro::platform {

struct DeviceScale {
  double factor = 1.0;

  bool IsIdentity() const { return factor == 1.0; }
  int ToDevice(int v) const { return static_cast<int>(std::lround(v * factor)); }
  // Each edge to its nearest device pixel: rectangles that touch still touch.
  Rect ToDevice(const Rect& r) const { return {ToDevice(r.left), ToDevice(r.top), ToDevice(r.right), ToDevice(r.bottom)}; }
  // Every device pixel the logical rectangle covers in part (what a repaint
  // of it must include).
  Rect Covering(const Rect& r) const {
    return {Floor(r.left * factor), Floor(r.top * factor), Ceil(r.right * factor), Ceil(r.bottom * factor)};
  }
  // The logical pixel a device pixel (a pointer position) lies in.
  Point ToLogical(Point p) const { return {Floor(p.x / factor), Floor(p.y / factor)}; }
  Rect ToLogical(const Rect& r) const { return {Nearest(r.left), Nearest(r.top), Nearest(r.right), Nearest(r.bottom)}; }
  // A device extent in logical units, to the nearest: a window sized from
  // a logical extent gives that extent back.
  int LogicalExtent(int device) const { return Nearest(device); }

 private:
  // A hair of tolerance: 0.1 * 3 is not exactly 0.3.
  static int Floor(double v) { return static_cast<int>(std::floor(v + 1e-9)); }
  static int Ceil(double v) { return static_cast<int>(std::ceil(v - 1e-9)); }
  int Nearest(int device) const { return static_cast<int>(std::lround(device / factor)); }
};

}  // namespace tavro::platform
