// SPDX-License-Identifier: GPL-3.0-or-later
// Logical units against device pixels: the identity at 1, edges rounded, a
// repaint covers every pixel it touches, a pointer
// maps to the logical pixel it is in, a window's logical size is the one it
// was given.
#include <gtest/gtest.h>

#include "platform/DeviceScale.h"

using tavro::platform::DeviceScale;
using tavro::platform::Point;
using tavro::platform::Rect;

TEST(DeviceScale, IdentityAtOne) {
  const DeviceScale s;
  EXPECT_TRUE(s.IsIdentity());
  for (const Rect r : {Rect{0, 0, 361, 22}, Rect{-5, -7, 3, 4}, Rect{13, 13, 337, 335}}) {
    EXPECT_EQ(s.ToDevice(r), r);
    EXPECT_EQ(s.Covering(r), r);
    EXPECT_EQ(s.ToLogical(r), r);
  }
  for (const Point p : {Point{0, 0}, Point{-1, -30}, Point{360, 21}}) EXPECT_EQ(s.ToLogical(p), p);
  EXPECT_EQ(s.LogicalExtent(361), 361);
}

TEST(DeviceScale, Conversions) {
  struct Case {
    double factor;
    Rect logical, device, covering;
  } cases[] = {
      {1.5, {0, 0, 60, 22}, {0, 0, 90, 33}, {0, 0, 90, 33}},
      {1.5, {1, 1, 2, 2}, {2, 2, 3, 3}, {1, 1, 3, 3}},  // half pixels: rounded, covered whole
      {1.5, {60, 3, 61, 19}, {90, 5, 92, 29}, {90, 4, 92, 29}},
      {2.0, {3, 5, 10, 6}, {6, 10, 20, 12}, {6, 10, 20, 12}},
      {1.25, {-4, -1, 7, 9}, {-5, -1, 9, 11}, {-5, -2, 9, 12}},
  };
  for (const auto& c : cases) {
    const DeviceScale s{c.factor};
    EXPECT_FALSE(s.IsIdentity());
    EXPECT_EQ(s.ToDevice(c.logical), c.device) << c.factor << " " << c.logical.left;
    EXPECT_EQ(s.Covering(c.logical), c.covering) << c.factor << " " << c.logical.left;
  }
}

TEST(DeviceScale, PointerAndClient) {
  struct Case {
    double factor;
    Point device, logical;
  } points[] = {
      {1.5, {0, 0}, {0, 0}},   {1.5, {1, 2}, {0, 1}},     {1.5, {3, 4}, {2, 2}},
      {1.5, {-1, -2}, {-1, -2}},  // beyond the left or top edge (captured): still outside
      {2.0, {7, 8}, {3, 4}},   {1.25, {5, 4}, {4, 3}},
  };
  for (const auto& c : points) {
    const Point got = DeviceScale{c.factor}.ToLogical(c.device);
    EXPECT_EQ(got, c.logical) << c.factor << " at " << c.device.x << "," << c.device.y;
    // The device pixel lies inside what the logical pixel covers.
    EXPECT_TRUE(DeviceScale{c.factor}.Covering({got.x, got.y, got.x + 1, got.y + 1}).Contains(c.device));
  }
  // A window sized from a logical extent gives it back, whatever its left
  // edge, at the factors of 144, 168 and 192 dpi (at 1.25 a rounded edge
  // may be off by more than half a logical pixel).
  for (double f : {1.5, 1.75, 2.0})
    for (int left = 0; left < 5; ++left)
      for (int width = 0; width < 400; ++width) {
        const DeviceScale s{f};
        const Rect device = s.ToDevice(Rect{left, 0, left + width, 1});
        ASSERT_EQ(s.LogicalExtent(device.Width()), width) << f << " " << left << " " << width;
      }
  EXPECT_EQ(DeviceScale{1.5}.ToLogical(Rect{90, 5, 92, 29}), (Rect{60, 3, 61, 19}));
}
