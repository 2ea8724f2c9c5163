// SPDX-License-Identifier: GPL-3.0-or-later
// The image's undo history (steps, groups, the modified state it gives, its
// bounds) and the difference marks a verify leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/ByteImage.h"

namespace tavro::test {
namespace {

using image::ByteImage;
using Bytes = std::vector<std::uint8_t>;
using Kind = ByteImage::ChangeKind;

Bytes All(const ByteImage& img) { return img.Copy(static_cast<std::size_t>(img.Length())); }

void Put(ByteImage& img, int offset, std::uint8_t v) { ASSERT_TRUE(img.Write(offset, &v, 1)); }

TEST(ImageHistory, EveryKindOfChangeIsOneStepBackAndForth) {
  ByteImage img(Bytes{1, 2, 3, 4});
  EXPECT_FALSE(img.CanUndo());  // what it was made with is no step
  Put(img, 1, 9);
  ASSERT_TRUE(img.Insert(2, 2));
  ASSERT_TRUE(img.Replace(Bytes{7, 7}));
  const Bytes states[] = {{1, 2, 3, 4}, {1, 9, 3, 4}, {1, 9, 0, 0, 3, 4}, {7, 7}};
  for (int i = 3; i > 0; --i) {
    ASSERT_TRUE(img.Undo());
    EXPECT_EQ(All(img), states[i - 1]) << i;
  }
  EXPECT_FALSE(img.Undo());
  for (int i = 1; i < 4; ++i) {
    ASSERT_TRUE(img.Redo());
    EXPECT_EQ(All(img), states[i]) << i;
  }
  EXPECT_FALSE(img.Redo());
}

TEST(ImageHistory, UndoTellsEachChangeAsMade) {
  ByteImage img(Bytes{1, 2, 3, 4});
  std::vector<std::pair<Kind, int>> seen;
  img.AddListener([&](const ByteImage::Change& c) { seen.push_back({c.kind, c.count}); });
  ASSERT_TRUE(img.Insert(1, 2));
  ASSERT_TRUE(img.Replace(Bytes{5}));
  seen.clear();
  img.Undo();
  img.Undo();
  img.Redo();
  EXPECT_EQ(seen, (std::vector<std::pair<Kind, int>>{{Kind::Replaced, 6}, {Kind::Removed, 2}, {Kind::Inserted, 2}}));
}

TEST(ImageHistory, AGroupIsOneStepAndANewChangeDropsWhatCouldBeRedone) {
  ByteImage img(Bytes(4, 0));
  {
    ByteImage::StepGroup step(img);
    ASSERT_TRUE(img.Insert(0, 2));
    const std::uint8_t two[] = {5, 6};
    ASSERT_TRUE(img.Write(0, two, 2));
    EXPECT_FALSE(img.CanUndo());  // not while the group is open
  }
  EXPECT_EQ(img.UndoSteps(), 1u);
  ASSERT_TRUE(img.Undo());
  EXPECT_EQ(All(img), Bytes(4, 0));
  Put(img, 0, 1);
  EXPECT_FALSE(img.CanRedo());
}

// Modified: since the last replacement or save; undoing back to that point
// clears it, undoing past it (a read over edits) sets it.
TEST(ImageHistory, ModifiedFollowsTheSavedPoint) {
  ByteImage img(Bytes(4, 0));
  EXPECT_FALSE(img.IsModified());
  Put(img, 0, 1);
  EXPECT_TRUE(img.IsModified());
  img.Undo();
  EXPECT_FALSE(img.IsModified());
  img.Redo();
  img.SetModified(false);  // saved
  Put(img, 1, 2);
  img.Undo();
  EXPECT_FALSE(img.IsModified());
  img.Undo();
  EXPECT_TRUE(img.IsModified());
  img.Redo();
  ASSERT_TRUE(img.Replace(Bytes(4, 0xFF)));  // a read over the edit
  EXPECT_FALSE(img.IsModified());
  img.Undo();
  EXPECT_TRUE(img.IsModified());
  EXPECT_EQ(All(img), (Bytes{1, 0, 0, 0}));
  Put(img, 3, 3);  // the saved point was on the undone branch: gone
  img.Undo();
  EXPECT_TRUE(img.IsModified());
}

TEST(ImageHistory, IsBoundedInStepsAndBytes) {
  ByteImage img(Bytes(16384, 0xFF));
  for (int i = 0; i < 1500; ++i) Put(img, i % 100, static_cast<std::uint8_t>(i));
  EXPECT_EQ(img.UndoSteps(), ByteImage::kMaxSteps);
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(img.Replace(Bytes(16384, static_cast<std::uint8_t>(i))));
  EXPECT_LE(img.HistoryBytes(), ByteImage::kMaxHistoryBytes);
  EXPECT_GT(img.UndoSteps(), 200u);
  // The oldest went first: the newest steps still undo.
  img.Undo();
  EXPECT_EQ(img[0], static_cast<std::uint8_t>(398));
}

TEST(ImageHistory, ASnapshotKeepsItsBytesAcrossUndo) {
  ByteImage img(Bytes{1, 2});
  ASSERT_TRUE(img.Replace(Bytes{3, 4}));
  const auto snap = img.Share();
  img.Undo();
  Put(img, 0, 9);
  img.Undo();
  img.Redo();  // back to the block the snapshot holds, then written
  Put(img, 1, 8);
  EXPECT_EQ(*snap, (Bytes{3, 4}));
}

// ---- difference marks ----------------------------------------------------------

TEST(ImageMarks, AVerifyMarksEveryDifferenceAndAChangeUnmarksIt) {
  ByteImage img(Bytes{0, 1, 2, 3, 4, 5, 6, 7});
  int marked = 0;
  img.AddListener([&](const ByteImage::Change& c) { marked += c.kind == Kind::Marked; });
  img.MarkDifferences(Bytes{0, 9, 9, 3, 4, 5, 9, 7});
  EXPECT_EQ(marked, 1);
  const image::DiffMarks& m = img.Differences();
  EXPECT_EQ(m.ByteCount(), 3);
  EXPECT_EQ(m.RangeCount(), 2);
  EXPECT_TRUE(m.IsMarked(1));
  EXPECT_EQ(m.ChipValue(6), 9);
  Put(img, 1, 1);  // even to the value it had
  EXPECT_FALSE(m.IsMarked(1));
  EXPECT_TRUE(m.IsMarked(2));
  ASSERT_TRUE(img.Insert(4, 1));  // the bytes after it are no longer at their addresses
  EXPECT_EQ(m.ByteCount(), 1);
  img.Undo();
  EXPECT_EQ(m.ByteCount(), 1);
  ASSERT_TRUE(img.Replace(Bytes(8, 0)));
  EXPECT_TRUE(m.Empty());
  img.MarkDifferences(Bytes(8, 0));  // equal: nothing marked
  EXPECT_TRUE(m.Empty());
}

TEST(ImageMarks, NextRangeWrapsBothWays) {
  ByteImage img(Bytes(16, 0));
  Bytes chip(16, 0);
  chip[2] = chip[3] = chip[9] = chip[15] = 1;
  img.MarkDifferences(chip);
  const auto& m = img.Differences();
  const struct {
    int from;
    bool forward;
    int start, end;
    bool wrapped;
  } cases[] = {
      {0, true, 2, 4, false},   {2, true, 9, 10, false},  {3, true, 9, 10, false}, {15, true, 2, 4, true},
      {9, false, 2, 4, false},  {3, false, 15, 16, true}, {0, false, 15, 16, true}, {12, false, 9, 10, false},
  };
  for (const auto& c : cases) {
    bool wrapped = false;
    const auto r = m.Next(c.from, c.forward, &wrapped);
    ASSERT_TRUE(r) << c.from;
    EXPECT_EQ(*r, (image::ByteRange{c.start, c.end})) << c.from << " " << c.forward;
    EXPECT_EQ(wrapped, c.wrapped) << c.from << " " << c.forward;
  }
}

// A 24C128 that differs in every byte: one range, and the marks cost the
// chip's bytes and a flag a byte.
TEST(ImageMarks, AChipThatDiffersEverywhereIsOneRange) {
  ByteImage img(Bytes(16384, 0xFF));
  img.MarkDifferences(Bytes(16384, 0));
  EXPECT_EQ(img.Differences().ByteCount(), 16384);
  EXPECT_EQ(img.Differences().RangeCount(), 1);
  bool wrapped = false;
  EXPECT_EQ(img.Differences().Next(100, true, &wrapped), (image::ByteRange{0, 16384}));
  EXPECT_TRUE(wrapped);
}

}  // namespace
}  // namespace tavro::test
