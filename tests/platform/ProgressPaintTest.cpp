// SPDX-License-Identifier: GPL-3.0-or-later
// The self-painted progress bar: how much is filled, and in what colours.
#include <gtest/gtest.h>

#include <climits>

#include "platform/ProgressPaint.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/RecordingDrawContext.h"

using namespace tavro::platform;
using namespace tavro::platform::fake;

TEST(ProgressPaint, FillWidth) {
  struct Case { int inner, lower, upper, pos, expect; } cases[] = {
      {100, 0, 16, 8, 50},   {100, 0, 16, 16, 100}, {100, 0, 16, 40, 100}, {100, 0, 16, -3, 0},
      {100, 5, 5, 5, 0},     {100, -10, 10, 0, 50}, {0, 0, 16, 8, 0},
      {300, INT_MIN, INT_MAX, INT_MAX, 300},  // no overflow on the widest range
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressFillWidth(c.inner, c.lower, c.upper, c.pos), c.expect)
        << c.lower << ".." << c.upper << " @ " << c.pos;
  }
}

TEST(ProgressPaint, SunkenBorderAndHighlightBar) {
  ScopedFakeDesktop desk;
  RecordingDrawContext dc;
  PaintProgressBar(dc, {0, 0, 104, 16}, 0, 4, 2, true);
  const auto fills = dc.CallsOf(DrawOp::FillSolidRect);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].color, desk->SystemColor(SysColor::BtnFace));
  EXPECT_EQ(fills[1].rect, (Rect{2, 2, 52, 14}));
  EXPECT_EQ(fills[1].color, desk->SystemColor(SysColor::Highlight));
  const auto edges = dc.CallsOf(DrawOp::Draw3dRect);
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].color, desk->SystemColor(SysColor::BtnShadow));  // dark top-left: sunken

  RecordingDrawContext blocks;
  PaintProgressBar(blocks, {0, 0, 104, 16}, 0, 4, 4, false);
  const auto b = blocks.CallsOf(DrawOp::FillSolidRect);
  ASSERT_GT(b.size(), 2u);
  EXPECT_EQ(b.back().rect.right, 102);  // the last block is cut at the end
  EXPECT_EQ(b[2].rect.left - b[1].rect.right, 2);  // two-pixel gaps
}
