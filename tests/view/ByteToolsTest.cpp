// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the checksums dialog and the data inspector: the scope, the
// values at an offset, the bytes an edited value stands for, and where the
// inspector goes on first show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dumpfile/Checksum.h"
#include "view/ByteTools.h"
#include "view/Commands.h"

namespace tavro::view {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Either end may come first, and the range runs from the lower offset up to but not including the
// higher, so 10,20 and 20,10 both give 10 bytes from 10. Ends past the image are cut to its
// length: 250,400 over 256 bytes leaves 250..255, six bytes. When nothing remains, as with 300,400
// or 5,5, the scope falls back to the whole image and selection is false.
TEST(ChecksumScope, SelectionInEitherOrderElseTheWholeImage) {
  struct Case {
    int a, b;
    std::size_t start, count;
    bool selection;
  };
  for (const Case c : {Case{-1, -1, 0, 256, false}, Case{10, 20, 10, 10, true}, Case{20, 10, 10, 10, true},
                       Case{5, 5, 0, 256, false},  // no byte between the ends
                       Case{250, 400, 250, 6, true}, Case{300, 400, 0, 256, false}}) {
    SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b));
    const ChecksumScope s = ChecksumScopeOf(256, c.a, c.b);
    EXPECT_EQ(s.start, c.start);
    EXPECT_EQ(s.count, c.count);
    EXPECT_EQ(s.selection, c.selection);
  }
}

TEST(ChecksumScope, TheValuesAreThoseOfTheBytesInScope) {
  Bytes image(256, 0xFF);
  const std::string digits = "123456789";
  std::copy(digits.begin(), digits.end(), image.begin() + 16);
  // The ends 25 and 16 give start 16 and count 9, exactly the digits; one 0xFF of the filler taken
  // in would change the values below.
  const ChecksumView v = ChecksumsOf(image.data(), ChecksumScopeOf(image.size(), 25, 16));
  // An ASSERT, because the rows are indexed next and a shorter vector would be read past its end.
  ASSERT_EQ(v.rows.size(), 7u);
  // The standard CRC-32 check value for the text "123456789"; the rows are compared by position,
  // so their order is part of what is tested.
  EXPECT_EQ(v.rows[0].value, "cbf43926");
  EXPECT_EQ(v.rows[1].value, "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225");
  EXPECT_EQ(v.rows[2].value, "29b1");
  // The digits 0x31 to 0x39 add up to 477, which is 0x01DD. This row is the low byte of that sum
  // and the next its two's complement, 0x100 - 0xDD = 0x23; the last two rows are the same pair in
  // 16 bits, 0x10000 - 0x01DD = 0xFE23.
  EXPECT_EQ(v.rows[3].value, "dd");
  EXPECT_EQ(v.rows[4].value, "23");
  EXPECT_EQ(v.rows[5].value, "01dd");
  EXPECT_EQ(v.rows[6].value, "fe23");
  EXPECT_NE(v.scope.find("0x0010"), std::string::npos) << v.scope;
  // The scope text names the last byte included, 16 + 9 - 1 = 24 = 0x18, not the end offset 25.
  EXPECT_NE(v.scope.find("0x0018"), std::string::npos) << v.scope;
  EXPECT_NE(v.scope.find(" 9 "), std::string::npos) << v.scope;
}

TEST(Inspector, ValuesAtTheCaretInBothByteOrders) {
  const Bytes b{0x81, 0x34, 0x12, 0xFE, 0x99, 0x42};
  struct Case {
    InspectField field;
    std::size_t offset;
    const char* want;
  };
  // Offset 1 holds 34 12: low byte first that is 0x1234 = 4660, high byte first 0x3412 = 13330.
  // I16LE at 2 reads 0xFE12, and 0xFE12 - 0x10000 = -494. A field that needs a byte at or past
  // offset 6 shows "--", as does BCD over 0xFE, whose halves are not decimal digits.
  for (const Case c : {
           Case{InspectField::U8, 0, "129"},           Case{InspectField::I8, 0, "-127"},
           Case{InspectField::U16LE, 1, "4660"},       Case{InspectField::U16BE, 1, "13330"},
           Case{InspectField::I16LE, 2, "-494"},       Case{InspectField::I16BE, 3, "-359"},
           Case{InspectField::U32LE, 0, "4262605953"}, Case{InspectField::I32LE, 0, "-32361343"},
           Case{InspectField::U32BE, 0, "2167673598"}, Case{InspectField::I32BE, 2, "318675266"},
           Case{InspectField::U32LE, 3, "--"},  // runs past the end
           Case{InspectField::U8, 6, "--"},     Case{InspectField::BCD2, 1, "34"},
           Case{InspectField::BCD2, 0, "81"},  Case{InspectField::BCD2, 3, "--"},
           Case{InspectField::BCD4, 1, "3412"}, Case{InspectField::BCD4, 3, "--"},
           Case{InspectField::GBK, 5, "B"},     Case{InspectField::GBK, 3, "--"},
       }) {
    // Field and offset packed into one number: the offsets stay below 100, so the last two digits
    // are the offset and the rest is the field.
    SCOPED_TRACE(static_cast<int>(c.field) * 100 + static_cast<int>(c.offset));
    EXPECT_EQ(InspectText(c.field, b.data(), b.size(), c.offset), c.want);
  }
  const Bytes zhong{0xD6, 0xD0, 0x0A};  // 中 in GBK, then a control byte
  EXPECT_EQ(InspectText(InspectField::GBK, zhong.data(), zhong.size(), 0), "中");
  EXPECT_EQ(InspectText(InspectField::GBK, zhong.data(), 1, 0), "--");  // its trail is past the end
  EXPECT_EQ(InspectText(InspectField::GBK, zhong.data(), zhong.size(), 2), "--");
}

TEST(Inspector, AnEditedValueGivesItsBytesOrNothing) {
  struct Case {
    InspectField field;
    const char* text;
    // nullopt means the text must be refused, which is different from an empty list of bytes.
    std::optional<Bytes> want;
  };
  // Decimal text must fit the field's range, but hex gives the bit pattern: I8 refuses "128" and
  // takes "0x80" as the byte 0x80. Blanks around a number are ignored, while a stray letter or an
  // empty text refuses it. BCD pads on the left, so "7" becomes 0x07, and GBK takes exactly one
  // character.
  for (const Case& c : {
           Case{InspectField::U8, "255", Bytes{0xFF}},
           Case{InspectField::U8, "256", std::nullopt},
           Case{InspectField::U8, "-1", std::nullopt},
           Case{InspectField::I8, "-128", Bytes{0x80}},
           Case{InspectField::I8, "128", std::nullopt},
           Case{InspectField::I8, "0x80", Bytes{0x80}},
           Case{InspectField::U16LE, "0x1234", Bytes{0x34, 0x12}},
           Case{InspectField::U16BE, " 4660 ", Bytes{0x12, 0x34}},
           Case{InspectField::I16BE, "-2", Bytes{0xFF, 0xFE}},
           Case{InspectField::I32LE, "-2147483648", Bytes{0x00, 0x00, 0x00, 0x80}},
           Case{InspectField::I32LE, "2147483648", std::nullopt},
           Case{InspectField::U32BE, "4294967295", Bytes{0xFF, 0xFF, 0xFF, 0xFF}},
           Case{InspectField::U32BE, "4294967296", std::nullopt},
           Case{InspectField::U16LE, "12a", std::nullopt},
           Case{InspectField::U16LE, "", std::nullopt},
           Case{InspectField::BCD2, "7", Bytes{0x07}},
           Case{InspectField::BCD2, "123", std::nullopt},
           Case{InspectField::BCD4, "1999", Bytes{0x19, 0x99}},
           Case{InspectField::BCD4, "19a9", std::nullopt},
           Case{InspectField::GBK, "中", Bytes{0xD6, 0xD0}},
           Case{InspectField::GBK, "A", Bytes{0x41}},
           Case{InspectField::GBK, "AB", std::nullopt},
           Case{InspectField::GBK, "\xF0\x9F\x98\x80", std::nullopt},  // no GBK form
       }) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ParseInspectValue(c.field, c.text), c.want);
  }
  // What a value shows, edited back, gives the same bytes.
  const Bytes b{0x12, 0xF0, 0x7F, 0x80};
  // Going through InspectorRows() brings a newly listed field under this check without a change
  // here.
  for (const InspectRow& row : InspectorRows()) {
    const std::string shown = InspectText(row.field, b.data(), b.size(), 0);
    // There is no value to edit back, for instance BCD4 over 12 F0.
    if (shown == "--") continue;
    const auto parsed = ParseInspectValue(row.field, shown);
    ASSERT_TRUE(parsed.has_value()) << shown;
    // The length comes from the parsed bytes, so a one-byte field is compared with b[0] alone and
    // a four-byte field with all of b.
    EXPECT_TRUE(std::equal(parsed->begin(), parsed->end(), b.begin())) << shown;
  }
}

TEST(Inspector, FirstShowNeverCoversTheFrame) {
  const platform::Rect screen{0, 0, 1280, 1024};
  const platform::Size size{260, 400};
  struct Case {
    platform::Rect frame;
    platform::Point want;
  };
  // The gap is 8 pixels. To the right: 827 + 8 = 835, and 835 + 260 still fits in 1280. With the
  // frame's right edge at 1267 it does not, so the left side is used: 900 - 8 - 260 = 632. A top
  // of 800 would end at 1200, so it is moved up to 1024 - 400 = 624.
  for (const Case& c : {
           Case{{460, 282, 827, 742}, {835, 282}},    // centred: to its right
           Case{{900, 100, 1267, 560}, {632, 100}},   // at the right edge: to its left
           Case{{460, 800, 827, 1000}, {835, 624}},   // low: kept on the screen
       }) {
    const platform::Point at = PlaceBeside(c.frame, size, screen);
    EXPECT_EQ(at, c.want);
    const platform::Rect placed{at.x, at.y, at.x + size.cx, at.y + size.cy};
    // Right and bottom edges are exclusive, so rectangles that merely touch do not overlap.
    const bool overlaps = placed.left < c.frame.right && c.frame.left < placed.right &&
                          placed.top < c.frame.bottom && c.frame.top < placed.bottom;
    EXPECT_FALSE(overlaps);
  }
  // A screen with room only below the frame.
  const platform::Rect narrow{0, 0, 400, 1000};
  // Neither side has room: 377 + 8 + 260 passes 400, and 10 - 8 - 260 is negative. Below, 470 + 8
  // = 478 and 478 + 400 fits in 1000; x stays at the frame's left edge.
  EXPECT_EQ(PlaceBeside({10, 10, 377, 470}, size, narrow), (platform::Point{10, 478}));
}

TEST(SaveDialog, ARecordFilterGivesABareNameItsExtension) {
  struct Case {
    const char* typed;
    int filter;
    const char* want;
  };
  // Filters 2 and 3 add their extension to a bare name; 0 and 1 add nothing. An extension already
  // typed wins over the filter, and a path ending in a slash has no name to extend.
  for (const Case& c : {Case{"/d/x", 2, "/d/x.hex"}, Case{"/d/x", 3, "/d/x.srec"}, Case{"/d/x.s19", 3, "/d/x.s19"},
                        Case{"/d/x.bin", 2, "/d/x.bin"}, Case{"/d/x", 0, "/d/x"}, Case{"/d/x", 1, "/d/x"},
                        Case{"/d/", 2, "/d/"}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(WithFilterExtension(c.typed, c.filter), c.want);
  }
  // Placeholders may be repeated and come in any order; one without an argument, here {2}, stays
  // in the text as it is.
  EXPECT_EQ(FillIn("{1} and {0}, {1}; {2}", {"a", "b"}), "b and a, b; {2}");
  EXPECT_EQ(HexNumber(0x7FF, 4), "0x07FF");
}

}  // namespace
}  // namespace tavro::view
