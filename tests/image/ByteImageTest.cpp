// SPDX-License-Identifier: GPL-3.0-or-later
// The image model: its contents, the copy a worker or a save takes, the
// modified state, snapshots and the change notices.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/ByteImage.h"

namespace tavro::test {
namespace {

using image::ByteImage;
using Bytes = std::vector<std::uint8_t>;
using Kind = ByteImage::ChangeKind;

// Starts at 1 rather than 0, so that no byte of a short ramp can be mistaken for an inserted zero.
Bytes Ramp(int n) {
  Bytes v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
  return v;
}

Bytes All(const ByteImage& img) { return img.Copy(static_cast<std::size_t>(img.Length())); }

// Records every notice with the length the listener saw.
struct Notices {
  // The listener captures this and is not removed when the object goes, so a Notices must stay
  // where it was made, and the image must not change after it is gone.
  explicit Notices(ByteImage& img) : image(img) {
    id = img.AddListener([this](const ByteImage::Change& c) { seen.push_back({c.kind, c.offset, c.count, image.Length()}); });
  }
  struct Seen {
    Kind kind;
    int offset, count, length;
    bool operator==(const Seen&) const = default;
  };
  ByteImage& image;
  ByteImage::ListenerId id = 0;
  std::vector<Seen> seen;
};

// The capacity is kept apart from the length: 512 bytes are there while the capacity is 0.
TEST(ByteImage, StartsAs512ZeroBytesForNoChipAndUnmodified) {
  ByteImage img;
  EXPECT_EQ(All(img), Bytes(512, 0));
  EXPECT_EQ(img.Capacity(), 0u);
  EXPECT_FALSE(img.IsModified());
}

// What a worker and a save take: the first count bytes, 0xFF past the end.
TEST(ByteImage, CopyCutsOrFillsWithTheErasedValue) {
  struct Case {
    int length;
    std::size_t count;
    Bytes expected;
  };
  const Case cases[] = {
      {4, 4, {1, 2, 3, 4}},
      {4, 2, {1, 2}},
      {4, 6, {1, 2, 3, 4, 0xFF, 0xFF}},
      {0, 3, {0xFF, 0xFF, 0xFF}},
      {4, 0, {}},
  };
  for (const Case& c : cases) {
    ByteImage img(Ramp(c.length));
    EXPECT_EQ(img.Copy(c.count), c.expected) << c.length << " bytes, copy of " << c.count;
  }
}

// The 300 bytes go in although the capacity is 256, so the capacity neither limits a replacement
// nor follows it. The write before it sets the modified state, which shows that Replace clears it.
TEST(ByteImage, ReplaceTellsOnceKeepsTheCapacityAndIsNotAnEdit) {
  ByteImage img;
  img.SetCapacity(256);
  Notices n(img);
  img.Write(0, Ramp(1).data(), 1);
  ASSERT_TRUE(img.IsModified());
  // Drops the notice of the write, so that only the one from Replace is compared.
  n.seen.clear();

  const Bytes src = Ramp(300);
  EXPECT_TRUE(img.Replace(src.data(), src.size()));
  EXPECT_EQ(All(img), src);
  EXPECT_EQ(img.Capacity(), 256u);
  EXPECT_FALSE(img.IsModified());
  EXPECT_EQ(n.seen, (std::vector<Notices::Seen>{{Kind::Replaced, 0, 300, 300}}));

  EXPECT_TRUE(img.Replace(Bytes{}));  // an empty image is an image
  EXPECT_EQ(img.Length(), 0);
}

// The limits differ by call. An insert may start at the length, 8, but not at 9, while a write
// must lie wholly inside, so one byte at 8 is already refused. A refusal returns false and leaves
// bytes, modified state and listeners alone.
TEST(ByteImage, RefusedChangesChangeNothingAndTellNoOne) {
  ByteImage img(Ramp(8));
  Notices n(img);
  const std::uint8_t b = 0x55;
  EXPECT_FALSE(img.Replace(nullptr, 4));
  EXPECT_FALSE(img.Insert(-1, 1));
  EXPECT_FALSE(img.Insert(9, 1));
  EXPECT_FALSE(img.Insert(0, -1));
  // The offset is valid here; it is the sum, 8 + 0x7FFFFFFF, that does not fit in a 32-bit int.
  EXPECT_FALSE(img.Insert(8, 0x7FFFFFFF));  // past the longest image
  EXPECT_FALSE(img.Write(-1, &b, 1));
  EXPECT_FALSE(img.Write(7, &b, 2));  // runs past the end
  EXPECT_FALSE(img.Write(8, &b, 1));
  EXPECT_FALSE(img.Write(0, nullptr, 1));
  EXPECT_EQ(All(img), Ramp(8));
  EXPECT_FALSE(img.IsModified());
  EXPECT_TRUE(n.seen.empty());
}

TEST(ByteImage, InsertPutsZeroBytesBeforeTheOffset) {
  struct Case {
    int offset, count;
    Bytes expected;
  };
  const Case cases[] = {
      {0, 2, {0, 0, 1, 2, 3}},
      {1, 1, {1, 0, 2, 3}},
      {3, 2, {1, 2, 3, 0, 0}},  // at the end: appended
  };
  for (const Case& c : cases) {
    ByteImage img(Ramp(3));
    Notices n(img);
    EXPECT_TRUE(img.Insert(c.offset, c.count));
    EXPECT_EQ(All(img), c.expected) << c.offset;
    EXPECT_TRUE(img.IsModified());
    // The length in the notice is already the new one, 5 after two bytes go into three, so
    // listeners are told after the bytes have changed.
    EXPECT_EQ(n.seen, (std::vector<Notices::Seen>{{Kind::Inserted, c.offset, c.count, int(c.expected.size())}}));
  }
  ByteImage img(Ramp(3));
  // A count of zero is accepted, unlike a negative one, and leaves the modified state clear.
  EXPECT_TRUE(img.Insert(1, 0));  // told, but nothing was edited
  EXPECT_FALSE(img.IsModified());
}

TEST(ByteImage, WriteOverwritesInPlaceAndMarksTheImageModified) {
  ByteImage img(Ramp(6));
  Notices n(img);
  const std::uint8_t two[] = {0xAA, 0xBB};
  // Offset 4 plus 2 bytes ends exactly at the length, 6, the furthest a write may reach.
  EXPECT_TRUE(img.Write(4, two, 2));
  EXPECT_EQ(All(img), (Bytes{1, 2, 3, 4, 0xAA, 0xBB}));
  EXPECT_TRUE(img.IsModified());
  EXPECT_EQ(n.seen, (std::vector<Notices::Seen>{{Kind::Written, 4, 2, 6}}));
  img.SetModified(false);  // saved
  EXPECT_FALSE(img.IsModified());
}

// A snapshot keeps what it took whatever changes the image afterwards.
TEST(ByteImage, SnapshotsKeepWhatTheyTook) {
  ByteImage img(Ramp(4));
  const std::uint8_t b = 9;
  ByteImage::Snapshot before = img.Share();
  ASSERT_TRUE(img.Write(0, &b, 1));
  ByteImage::Snapshot afterWrite = img.Share();
  ASSERT_TRUE(img.Insert(4, 1));
  ByteImage::Snapshot afterInsert = img.Share();
  ASSERT_TRUE(img.Replace(Bytes{7}));
  EXPECT_EQ(*before, Ramp(4));
  EXPECT_EQ(*afterWrite, (Bytes{9, 2, 3, 4}));
  EXPECT_EQ(*afterInsert, (Bytes{9, 2, 3, 4, 0}));
  EXPECT_EQ(All(img), Bytes{7});
}

// The first listener is removed between the two changes, so it hears one and the second hears
// both.
TEST(ByteImage, EveryListenerHearsEachChangeUntilRemoved) {
  ByteImage img(Ramp(4));
  Notices first(img), second(img);
  const std::uint8_t b = 0;
  img.Write(1, &b, 1);
  img.RemoveListener(first.id);
  img.Insert(0, 1);
  EXPECT_EQ(first.seen.size(), 1u);
  EXPECT_EQ(second.seen.size(), 2u);
}

TEST(ByteImage, AListenerMayRemoveItselfWhileBeingTold) {
  ByteImage img(Ramp(4));
  int calls = 0;
  ByteImage::ListenerId self = 0;
  // The lambda captures self by reference because the id exists only once AddListener has
  // returned; by the first insert it is set.
  self = img.AddListener([&](const ByteImage::Change&) {
    ++calls;
    img.RemoveListener(self);
  });
  // Added after the one that removes itself, so it would miss the first notice if that removal
  // upset the round of calls.
  Notices later(img);
  img.Insert(0, 1);
  img.Insert(0, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(later.seen.size(), 2u);
}

}  // namespace
}  // namespace tavro::test
