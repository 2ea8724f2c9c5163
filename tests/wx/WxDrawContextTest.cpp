// SPDX-License-Identifier: GPL-3.0-or-later
// The real drawing context must put the same pixels where the fake says they
// go: fills, lines without their end point, 3-D edges, opaque text
// backgrounds, fonts sized by pixel height, bitmaps by name.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "WxTestUtil.h"
#include "platform/fake/RecordingDrawContext.h"
#include "platform/wx/WxDrawContext.h"

using namespace tavro::platform;
using namespace tavro::platform::wx;
using wxtest::PixelOf;

namespace {

// Draws through WxDrawContext on in-memory bitmaps and compares single pixels, text sizes and
// return values with exact expectations. The fixture starts each drawing test on a white 60 by 40
// bitmap. A test does all its drawing first, then makes its first read through At, which ends
// drawing for good; later reads can call PixelOf directly. Tests of fonts and text layout need no
// pixels and just measure. Rectangles are given as left, top, right, bottom, with the right and
// bottom edges outside.
class Canvas : public ::testing::Test {
 protected:
  Canvas() : bmp(60, 40, 24), dc(bmp), ctx(std::make_unique<WxDrawContext>(dc)) {
    ctx->FillSolidRect({0, 0, 60, 40}, 0xFFFFFF);
  }
  // Drops the drawing context and then takes the bitmap out of the DC, since wx wants a bitmap
  // deselected before its pixels are read elsewhere. After this call ctx is null, so a test must
  // not draw again.
  Color At(int x, int y) {
    ctx.reset();
    dc.SelectObject(wxNullBitmap);
    return PixelOf(bmp, x, y);
  }
  // Members are built in this order and destroyed in reverse, so the bitmap outlives the DC that
  // selects it, and the DC outlives the context.
  wxBitmap bmp;
  wxMemoryDC dc;
  std::unique_ptr<WxDrawContext> ctx;
};

std::vector<unsigned char> PngOf(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  wxImage img(w, h);
  img.SetRGB(wxRect(0, 0, w, h), r, g, b);
  // SaveFile needs a PNG handler. The check avoids adding a second one, and wxImage takes
  // ownership of the new handler.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryOutputStream out;
  img.SaveFile(out, wxBITMAP_TYPE_PNG);
  std::vector<unsigned char> bytes(out.GetSize());
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

TEST_F(Canvas, HorizontalLineLeavesOutItsEndPoint) {
  // Covers x = 2 to 9, eight pixels.
  ctx->Line(2, 5, 10, 5, 0x0000FF);
  EXPECT_EQ(At(2, 5), 0x0000FFu);
  EXPECT_EQ(PixelOf(bmp, 9, 5), 0x0000FFu);
  EXPECT_EQ(PixelOf(bmp, 10, 5), 0xFFFFFFu);
  EXPECT_EQ(PixelOf(bmp, 5, 4), 0xFFFFFFu);
}

TEST_F(Canvas, DiagonalLineIsExactPixels) {
  // Each step goes one left and one down, so every pixel on the line has x + y = 40; (16, 25) sums
  // to 41 and must stay white.
  ctx->Line(20, 20, 10, 30, 0x000000);  // as the size grip draws them
  EXPECT_EQ(At(20, 20), 0u);
  EXPECT_EQ(PixelOf(bmp, 15, 25), 0u);
  EXPECT_EQ(PixelOf(bmp, 11, 29), 0u);
  EXPECT_EQ(PixelOf(bmp, 10, 30), 0xFFFFFFu);  // end point left out
  EXPECT_EQ(PixelOf(bmp, 16, 25), 0xFFFFFFu);  // no anti-aliasing around it
}

TEST_F(Canvas, Draw3dRectEdges) {
  // The last column drawn is 19 and the last row 17. Where the two colours meet, the bottom-right
  // one wins.
  ctx->Draw3dRect({10, 10, 20, 18}, 0x0000FF, 0x00FF00);
  EXPECT_EQ(At(10, 10), 0x0000FFu);  // top-left: top-left colour
  EXPECT_EQ(PixelOf(bmp, 18, 10), 0x0000FFu);
  EXPECT_EQ(PixelOf(bmp, 19, 10), 0x00FF00u);  // top-right corner: bottom-right colour
  EXPECT_EQ(PixelOf(bmp, 10, 17), 0x00FF00u);  // bottom-left corner
  EXPECT_EQ(PixelOf(bmp, 15, 14), 0xFFFFFFu);  // inside untouched
  EXPECT_EQ(PixelOf(bmp, 20, 10), 0xFFFFFFu);
}

TEST_F(Canvas, OpaqueTextPaintsItsExtentInTheBackgroundColour) {
  ctx->SelectFont({"Courier New", -12});
  ctx->SetBkMode(BkMode::Opaque);
  ctx->SetBkColor(0x00FF00);
  ctx->SetTextColor(0x000000);
  // A space leaves no ink, so the whole extent should show just the background colour.
  const Size s = ctx->GetTextExtent(" ");
  ctx->TextOut(3, 4, " ");
  EXPECT_EQ(At(3, 4), 0x00FF00u);
  EXPECT_EQ(PixelOf(bmp, 3 + s.cx - 1, 4 + s.cy - 1), 0x00FF00u);
  EXPECT_EQ(PixelOf(bmp, 3 + s.cx, 4), 0xFFFFFFu);
}

TEST_F(Canvas, ClipRectStopsFills) {
  ctx->SetClipRect({0, 0, 10, 10});
  ctx->FillSolidRect({0, 0, 60, 40}, 0xFF0000);
  ctx->ClearClip();
  // One pixel outside the old clip, which shows that ClearClip lifted it.
  ctx->FillSolidRect({50, 30, 51, 31}, 0x0000FF);
  EXPECT_EQ(At(9, 9), 0xFF0000u);
  EXPECT_EQ(PixelOf(bmp, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(PixelOf(bmp, 50, 30), 0x0000FFu);
}

TEST(WxFonts, TwelvePixelCourierIsASevenByFourteenCell) {
  EXPECT_EQ(ResolveFace("Courier New"), "Liberation Mono");
  wxBitmap b(1, 1);
  wxMemoryDC dc(b);
  WxDrawContext ctx(dc);
  ctx.SelectFont({"Courier New", -12});
  // The negative height of 12 leaves out the font's internal leading, so the full cell is taller,
  // at 14.
  EXPECT_EQ(ctx.GetTextExtent("0"), (Size{7, 14}));
  EXPECT_EQ(ctx.GetTextExtent("00FF"), (Size{28, 14}));
  EXPECT_EQ(ctx.GetCharAdvance(U'W'), 7);
  // A face that does not exist still gives a monospace font for a mono name.
  ctx.SelectFont({"Lucida Console", -12});
  // Narrow and wide letters measure the same only in a monospace font.
  EXPECT_EQ(ctx.GetTextExtent("iiii").cx, ctx.GetTextExtent("WWWW").cx);
}

TEST(WxFonts, WeightAndCellHeight) {
  EXPECT_EQ(FontFor({"Arial", -12, 0, 700}).GetNumericWeight(), 700);
  EXPECT_EQ(FontFor({"Arial", -12, 0, 100}).GetNumericWeight(), 100);
  EXPECT_TRUE(FontFor({"Arial", -12, 0, 0, false, true}).GetUnderlined());
  wxBitmap b(1, 1);
  wxMemoryDC dc(b);
  WxDrawContext ctx(dc);
  ctx.SelectFont({"Courier New", 16});  // positive: the whole cell
  EXPECT_LE(ctx.GetTextExtent("0").cy, 16);
  // A font need not fill the requested 16 exactly, so 13 to 16 is accepted.
  EXPECT_GE(ctx.GetTextExtent("0").cy, 13);
}

TEST(WxDrawText, PlacementMatchesTheFakeLayout) {
  wxBitmap b(200, 60, 24);
  wxMemoryDC dc(b);
  WxDrawContext ctx(dc);
  ctx.SelectFont({"Courier New", -12});
  Rect r{0, 0, 200, 60};
  EXPECT_EQ(ctx.DrawText("abcd", r, DT_CALCRECT | DT_SINGLELINE), 14);
  // DT_CALCRECT shrinks the rectangle to the text: 4 characters of 7 pixels make 28, one line
  // makes 14.
  EXPECT_EQ(r, (Rect{0, 0, 28, 14}));
  Rect box{10, 0, 110, 40};
  // The 14 pixel line is centred in 40, so it starts at (40 - 14) / 2 = 13 and ends at 27, the
  // value returned.
  EXPECT_EQ(ctx.DrawText("abcd", box, DT_VCENTER | DT_SINGLELINE | DT_RIGHT), 27);
}

TEST(WxBitmaps, RegisteredPngDrawsAndBrokenOneReportsNothing) {
  // Static, so the registered bytes stay valid after the test returns, even if only the pointer is
  // kept.
  static const std::vector<unsigned char> red = PngOf(80, 15, 255, 0, 0);
  static const unsigned char junk[] = {1, 2, 3, 4, 5};
  RegisterBitmapResource("TEST_RED", red.data(), red.size());
  RegisterBitmapResource("TEST_JUNK", junk, sizeof junk);
  wxBitmap bmp(100, 20, 24);
  {
    // The DC lives in this inner block so that the bitmap is released before PixelOf reads it.
    wxMemoryDC dc(bmp);
    WxDrawContext ctx(dc);
    ctx.FillSolidRect({0, 0, 100, 20}, 0xFFFFFF);
    EXPECT_EQ(ctx.GetBitmapSize("TEST_RED"), (Size{80, 15}));
    EXPECT_TRUE(ctx.DrawBitmap("TEST_RED", 5, 2));
    // Registering accepts bytes that are no image; the failure shows here as an empty size, the
    // same as for an unknown name.
    EXPECT_EQ(ctx.GetBitmapSize("TEST_JUNK"), (Size{0, 0}));
    EXPECT_FALSE(ctx.DrawBitmap("TEST_JUNK", 0, 0));
    EXPECT_FALSE(ctx.StretchBitmap("NO_SUCH", {0, 0, 10, 10}));
    EXPECT_EQ(ctx.GetBitmapSize("NO_SUCH"), (Size{0, 0}));
  }
  EXPECT_EQ(PixelOf(bmp, 5, 2), Rgb(255, 0, 0));
  // The last pixel of the image: 5 + 80 - 1 = 84 across and 2 + 15 - 1 = 16 down.
  EXPECT_EQ(PixelOf(bmp, 84, 16), Rgb(255, 0, 0));
  EXPECT_EQ(PixelOf(bmp, 85, 2), 0xFFFFFFu);
  EXPECT_EQ(PixelOf(bmp, 4, 2), 0xFFFFFFu);
}
