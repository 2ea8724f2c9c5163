// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as the view and controller of an image it is given: its edits
// reach the image, and whatever another part of the program does to the
// image reaches the editor's view.
#include <memory>
#include <string>

#include "HexEditorFixture.h"
#include "image/ByteImage.h"

namespace tavro::test {
namespace {

class HexEditorOnImage : public ::testing::Test {
 protected:
  HexEditorOnImage() : wnd(300, kRows * kCh) {
    wnd.Attach(ed.get());
    ed->Attach(wnd);
    ed->SetClipboard(&desk->Clip());
  }
  ~HexEditorOnImage() override { wnd.Attach(nullptr); }

  // The hex texts of the last paint's rows, in order.
  std::vector<std::string> HexRows() {
    std::vector<std::string> out;
    for (const DrawCall& c : wnd.LastPaint().TextRuns())
      if (c.rect.left == kHexX) out.push_back(c.text);
    return out;
  }

  platform::fake::ScopedFakeDesktop desk;
  image::ByteImage img{Ramp(16)};
  std::unique_ptr<CHexEditor> ed = std::make_unique<CHexEditor>(img);
  FakeWindow wnd;
};

TEST_F(HexEditorOnImage, ShowsTheImageItIsGivenAndEditsIt) {
  EXPECT_EQ(ed->GetLength(), 16);
  EXPECT_EQ(&ed->ImageModel(), &img);
  ed->SetCaret(1, AREA_HEX_HIGH);
  ed->OnChar('a', 1, 0);
  ed->OnChar('b', 1, 0);
  EXPECT_EQ(img[1], 0xAB);
  EXPECT_TRUE(img.IsModified());
  ed->OnKeyDown(platform::key::Insert, 1, 0);
  EXPECT_EQ(img.Length(), 17);
  const std::uint8_t data[] = {1, 2, 3};
  EXPECT_TRUE(ed->SetData(data, 3));  // the editor's SetData replaces the image it shows
  EXPECT_EQ(img.Copy(3), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(img.IsModified());
}

// A read's end or a load replaces the image behind the editor's back: the
// editor then stands as after SetData + ResetView, and has painted it.
TEST_F(HexEditorOnImage, ANewImageResetsTheViewAndIsPainted) {
  ASSERT_TRUE(img.Replace(Ramp(512)));
  ed->OnVScroll(platform::scroll::ThumbTrack, 10);
  ed->SetCaret(100, AREA_CHARS);
  ed->SetSelection(90, 95);
  const int paints = wnd.PaintCount();
  ASSERT_TRUE(img.Replace(std::vector<std::uint8_t>(10, 0x5A)));
  EXPECT_EQ(wnd.PaintCount(), paints + 1);
  EXPECT_EQ(ed->GetLength(), 10);
  EXPECT_EQ(ed->GetCaretOffset(), 0);
  EXPECT_EQ(ed->GetCaretArea(), AREA_HEX_HIGH);
  EXPECT_EQ(ed->GetCaretPos(), (Point{0, 0}));
  EXPECT_EQ(ed->GetTopOffset(), 0);
  EXPECT_EQ(ed->GetSelStart(), -1);
  EXPECT_EQ(ed->GetSelEnd(), -1);
  EXPECT_EQ(HexRows(), (std::vector<std::string>{"5A 5A 5A 5A 5A 5A 5A 5A ", "5A 5A                   "}));
}

TEST_F(HexEditorOnImage, WritesAndInsertsByOthersShowAtOnce) {
  ed->SetSelection(2, 5);
  const std::uint8_t b = 0xEE;
  ASSERT_TRUE(img.Write(9, &b, 1));
  EXPECT_EQ(HexRows().at(1), "08 EE 0A 0B 0C 0D 0E 0F ");
  EXPECT_EQ(ed->GetSelStart(), 2);  // a write keeps the selection
  ASSERT_TRUE(img.Insert(0, 8));
  EXPECT_EQ(ed->GetSelStart(), -1);
  EXPECT_EQ(ed->GetRowsPerPage(), 3);  // measured again for the longer image
  EXPECT_EQ(HexRows().at(0), "00 00 00 00 00 00 00 00 ");
}

TEST_F(HexEditorOnImage, TheImageOutlivesItsEditor) {
  wnd.Attach(nullptr);
  ed.reset();
  EXPECT_TRUE(img.Replace(Ramp(4)));  // tells no editor that has gone
  EXPECT_EQ(img.Length(), 4);
}

}  // namespace
}  // namespace tavro::test
