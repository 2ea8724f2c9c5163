// SPDX-License-Identifier: GPL-3.0-or-later
// Cases the fuzz targets (fuzz/) found, kept as plain regression tests.
#include <climits>

#include "hexedit/HexEditorFixture.h"

using namespace tavro::hexedit;

namespace tavro::test {
namespace {

// The owner places the caret for the lowest offset there is while the view
// is scrolled down: the row is far above the view (the caret stays hidden
// there), not wrapped round to one far below it.
TEST_F(HexEditorTest, PlaceCaretFarAboveAScrolledViewStaysAbove) {
  Load(1000);
  ed.OnVScroll(platform::scroll::ThumbTrack, 4);  // top 32
  ASSERT_GT(ed.GetTopOffset(), 0);
  wnd.GiveFocus();

  for (const int offset : {INT_MIN, INT_MIN + 1, -1}) {
    ed.PlaceCaret(offset);
    EXPECT_LT(ed.GetCaretPos().y, 0) << offset;
    EXPECT_FALSE(wnd.Caret().Visible()) << offset;
  }
  ed.PlaceCaret(INT_MAX);
  EXPECT_GT(ed.GetCaretPos().y, wnd.GetClientRect().bottom);
  EXPECT_FALSE(wnd.Caret().Visible());
}

}  // namespace
}  // namespace tavro::test
