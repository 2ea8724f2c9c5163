// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ScratchFolder.h"
#include "dumpfile/DumpFormat.h"
#include "dumpfile/HexRecords.h"

using namespace tavro::dumpfile;

namespace tavro {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Pattern;

// One record with its checksum; tests spoil it where they need a bad one.
std::string Intel(unsigned type, unsigned address, const Bytes& data) {
  // The longest text put here is the 9-character record head. The address must fit its four
  // digits, so at most 0xFFFF, and the data at most 255 bytes.
  char buf[16];
  // The checksum covers the length, both address bytes, the type and the data, but not the colon.
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::snprintf(buf, sizeof buf, ":%02X%04X%02X", unsigned(data.size()), address, type);
  std::string line = buf;
  for (std::uint8_t b : data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    line += buf;
    sum += b;
  }
  // This is the two's complement of the sum, so all bytes of a record add up to 0 modulo 256. Type
  // 4 with data 00 01 sums to 2 + 4 + 1 = 7 and gives F9. The outer mask turns 0x100 into 00 when
  // the low byte of the sum is 0.
  std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + buf + "\n";
}

// Builds an S-record with an address of the given width, whatever the type digit says, so a test
// can also make types that a parser must refuse.
std::string SRec(char type, int addressBytes, unsigned long address, const Bytes& data) {
  char buf[16];
  // The count includes the address, the data and the checksum byte itself, unlike Intel HEX, which
  // counts only data. A record with a 2-byte address and no data has count 3.
  const unsigned count = static_cast<unsigned>(addressBytes + data.size() + 1);
  unsigned sum = count;
  std::snprintf(buf, sizeof buf, "S%c%02X", type, count);
  std::string line = buf;
  // The address goes out most significant byte first, and each of its bytes joins the sum.
  for (int i = addressBytes - 1; i >= 0; --i) {
    const unsigned a = (address >> (8 * i)) & 0xFF;
    std::snprintf(buf, sizeof buf, "%02X", a);
    line += buf;
    sum += a;
  }
  for (std::uint8_t b : data) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    line += buf;
    sum += b;
  }
  // S-records use the one's complement: for S9 with address 0 the sum is 3, so the checksum is FC.
  // The mask is needed because the inversion sets the high bits of the unsigned value.
  std::snprintf(buf, sizeof buf, "%02X", ~sum & 0xFF);
  return line + buf + "\n";
}

// Twelve characters with the line end, a length the format test further down relies on when it
// cuts off the tail.
const std::string kEof = ":00000001FF\n";

// The line number counts from 1 and includes blank lines. The name becomes part of the test's
// name, so it must be unique and made of letters and digits.
struct BadCase {
  const char* name;
  bool intel;
  std::string text;
  std::size_t capacity;
  std::size_t line;
  const char* says;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadRecords : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadRecords, AreRefusedNamingTheLine) {
  const BadCase& c = GetParam();
  const RecordImage r = c.intel ? ParseIntelHex(c.text, c.capacity) : ParseSRecord(c.text, c.capacity);
  // A refused file yields no bytes at all, even when the records before the bad one were good.
  EXPECT_TRUE(r.bytes.empty());
  EXPECT_EQ(r.errorLine, c.line) << r.error;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(r.error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << r.error;
  EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  for (const char ch : r.error)  // a terminal shows the message, it is not driven by it
    EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7F) << r.error;
}

std::string Spoil(std::string line) {  // the checksum's last digit changed
  // The line ends in a newline, so its last digit is at size - 2. A '0' becomes '1' and anything
  // else becomes '0', which changes the digit in every case.
  const std::size_t at = line.size() - 2;
  line[at] = line[at] == '0' ? '1' : '0';
  return line;
}

// As an Intel record these bytes make 16-byte steps: a record at 0xF8 runs to 0x107 and so first
// leaves a 256-byte chip at 0x100.
const Bytes k16 = Pattern(16);

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecords,
    ::testing::Values(
        BadCase{"IntelBadChecksum", true, Intel(0, 0, k16) + Spoil(Intel(0, 16, k16)) + kEof, 256, 2,
                "bad checksum"},
        BadCase{"IntelNoColon", true, Intel(0, 0, k16).substr(1) + kEof, 256, 1, "does not begin with ':'"},
        BadCase{"IntelBadDigit", true, ":1000000G" + Intel(0, 0, k16).substr(9) + kEof, 256, 1,
                "'G' is not a hex digit"},
        BadCase{"IntelEscapeShownEscaped", true, ":10\x1B[3m\n" + kEof, 256, 1,
                "'\\x1B' is not a hex digit"},
        BadCase{"IntelNulShownEscaped", true, std::string(":1\0\n", 4) + kEof, 256, 1, "'\\x00' is not a hex digit"},
        BadCase{"IntelBadUtf8ShownEscaped", true, ":\xE6\x88\n" + kEof, 256, 1, "'\\xE6' is not a hex digit"},
        BadCase{"IntelDosEndBeforeTheEnd", true, Intel(0, 0, k16) + "\x1A\n" + kEof, 256, 2,
                "does not begin with ':'"},
        BadCase{"IntelDosEndWithoutTheEnd", true, Intel(0, 0, k16) + "\x1A", 256, 1, "without an end-of-file"},
        BadCase{"IntelOddDigits", true, ":0000000\n" + kEof, 256, 1, "odd number"},
        BadCase{"IntelShort", true, ":0000\n" + kEof, 256, 1, "too short"},
        BadCase{"IntelLengthWrong", true, ":11" + Intel(0, 0, k16).substr(3) + kEof, 256, 1,
                "announces 17 data bytes but holds 16"},
        BadCase{"IntelUnknownType", true, Intel(6, 0, {}) + kEof, 256, 1, "unknown record type 0x06"},
        BadCase{"IntelPastCapacity", true, Intel(0, 0xF8, k16) + kEof, 256, 1,
                "address 0x0100 is past the chip's capacity of 256 bytes"},
        BadCase{"IntelWhollyPastCapacity", true, Intel(0, 0x800, k16) + kEof, 2048, 1, "address 0x0800 is past"},
        BadCase{"IntelLinearBasePast", true, Intel(4, 0, {0x00, 0x01}) + Intel(0, 0, k16) + kEof, 16384, 2,
                "address 0x10000 is past"},
        BadCase{"IntelSegmentBasePast", true, Intel(2, 0, {0x04, 0x00}) + Intel(0, 0, k16) + kEof, 16384, 2,
                "address 0x4000 is past"},
        BadCase{"IntelTwice", true, Intel(0, 0, k16) + Intel(0, 8, k16) + kEof, 256, 2,
                "address 0x0008 is given twice"},
        BadCase{"IntelNoEnd", true, Intel(0, 0, k16) + Intel(0, 16, k16), 256, 2, "without an end-of-file"},
        BadCase{"IntelEmptyFile", true, "", 256, 1, "without an end-of-file"},
        BadCase{"IntelAfterEnd", true, Intel(0, 0, k16) + kEof + "\n" + Intel(0, 16, k16), 256, 4,
                "after the end-of-file"},
        BadCase{"IntelEndWithData", true, Intel(1, 0, {0}), 256, 1, "end-of-file record with data"},
        BadCase{"IntelAddressRecordSize", true, Intel(4, 0, {0}) + kEof, 256, 1, "must hold 2 bytes"},
        BadCase{"SRecNoS", false, "X1130000" + SRec('1', 2, 0, k16).substr(8) + SRec('9', 2, 0, {}), 256,
                1, "does not begin with 'S'"},
        BadCase{"SRecTypeShownEscaped", false, "S\x1B" + SRec('1', 2, 0, k16).substr(2), 256, 1,
                "unknown record type S\\x1B"},
        BadCase{"SRecS4", false, SRec('4', 2, 0, k16) + SRec('9', 2, 0, {}), 256, 1, "unknown record type S4"},
        BadCase{"SRecBadChecksum", false, SRec('1', 2, 0, k16) + Spoil(SRec('1', 2, 16, k16)) + SRec('9', 2, 0, {}),
                256, 2, "bad checksum"},
        BadCase{"SRecCountWrong", false, "S114" + SRec('1', 2, 0, k16).substr(4) + SRec('9', 2, 0, {}), 256, 1,
                "announces 20 bytes but holds 19"},
        BadCase{"SRecPastCapacity", false, SRec('2', 3, 0x3FF8, k16) + SRec('8', 3, 0, {}), 16384, 1,
                "address 0x4000 is past the chip's capacity of 16384 bytes"},
        BadCase{"SRecRecordCount", false,
                SRec('1', 2, 0, k16) + SRec('1', 2, 16, k16) + SRec('5', 2, 3, {}) + SRec('9', 2, 0, {}), 256, 3,
                "says 3 data records, the file has 2"},
        BadCase{"SRecNoEnd", false, SRec('0', 2, 0, {}) + SRec('1', 2, 0, k16), 256, 2, "may be cut short"},
        BadCase{"SRecAfterTermination", false, SRec('1', 2, 0, k16) + SRec('9', 2, 0, {}) + SRec('1', 2, 16, k16),
                256, 3, "after the termination record"},
        BadCase{"SRecDataAfterCount", false, SRec('1', 2, 0, k16) + SRec('5', 2, 1, {}) + SRec('1', 2, 16, k16),
                256, 3, "after the count record"},
        BadCase{"SRecTwice", false, SRec('1', 2, 0, k16) + SRec('1', 2, 0, k16) + SRec('9', 2, 0, {}), 256, 2,
                "given twice"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntelHex, GapsAreErasedAndAddressRecordsMove) {
  std::string text = Intel(0, 0x10, {1, 2, 3});
  text += "\r\n";                                  // a blank line, CR LF
  text += Intel(2, 0, {0x00, 0x10});               // segment 0x0010: base 0x100
  text += Intel(0, 0x0000, {4});                   // 0x100
  // The base has to go back to 0: with 0x100 still in force the last record would land at 0x8FF,
  // outside the 2048 bytes.
  text += Intel(4, 0, {0x00, 0x00});               // linear base 0 again
  text += Intel(5, 0, {0, 0, 0, 0});               // a start address: ignored
  // Address 0x7FF is the last one of the chip, so this record tests the upper limit as well as
  // lower-case digits.
  std::string lower = Intel(0, 0x7FF, {0xAB});
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  text += lower + kEof;
  const RecordImage r = ParseIntelHex(text, 2048);
  ASSERT_TRUE(r.error.empty()) << r.error;
  // Addresses that no record covers are expected to read as 0xFF.
  Bytes want(2048, 0xFF);
  want[0x10] = 1;
  want[0x11] = 2;
  want[0x12] = 3;
  want[0x100] = 4;
  want[0x7FF] = 0xAB;
  EXPECT_EQ(r.bytes, want);
  // Only bytes from data records count, 3 + 1 + 1; gaps and the contents of address records do
  // not.
  EXPECT_EQ(r.dataBytes, 5u);
}

// A DOS end-of-file mark after the end record, as DOS-era tools leave it.
TEST(Records, ADosEndOfFileMarkAfterTheEndIsAccepted) {
  const std::string hex = Intel(0, 0, k16) + kEof;
  const std::string srec = SRec('1', 2, 0, k16) + SRec('9', 2, 0, {});
  for (const char* tail : {"\x1A", "\x1A\x1A", "\x1A\r\n", "\r\n\x1A"}) {
    RecordImage r = ParseIntelHex(hex + tail, 256);
    EXPECT_EQ(r.error, "") << tail;
    EXPECT_EQ(r.dataBytes, 16u);
    // Dropping the newline puts the tail directly behind the checksum digits, so in most of these
    // cases the mark shares a line with the end record.
    r = ParseIntelHex(hex.substr(0, hex.size() - 1) + tail, 256);  // no line end before it
    EXPECT_EQ(r.error, "") << tail;
    r = ParseSRecord(srec + tail, 256);
    EXPECT_EQ(r.error, "") << tail;
    EXPECT_EQ(r.dataBytes, 16u);
  }
}

// Binary as the expected answer means that neither record format was recognised, which includes
// text with nothing in it.
struct ShapeCase {
  const char* name;
  std::string text;
  DumpFormat is;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, TellRecordsFromBytesWhateverThePieces) {
  const ShapeCase& c = GetParam();
  // One byte at a time cuts at every position, 7 cuts inside records, and a step longer than the
  // text feeds it whole. The answer must not depend on where the cuts fall.
  for (const std::size_t piece : {std::size_t(1), std::size_t(7), c.text.size() + 1}) {
    // The shape keeps its state from one Feed to the next, so each piece size needs a new one.
    RecordShape shape;
    for (std::size_t at = 0; at < c.text.size(); at += piece)
      shape.Feed(c.text.data() + at, std::min(piece, c.text.size() - at));
    const DumpFormat got = shape.IntelHex() ? DumpFormat::IntelHex : shape.SRecord() ? DumpFormat::SRecord
                                                                                     : DumpFormat::Binary;
    EXPECT_EQ(got, c.is) << "in pieces of " << piece;
    // Neither() is a firm no, not just a lack of records: for empty or blank text all three
    // answers are false, because nothing has ruled a format out yet.
    EXPECT_EQ(shape.Neither(), c.is == DumpFormat::Binary && !c.text.empty() && c.text.find_first_not_of(" \n") !=
                                                                                      std::string::npos)
        << piece;
  }
}

// The shape is judged by characters, not by validity: a record with an odd number of digits or cut
// short still counts as Intel HEX, so that the parser can report what is wrong with it. A blank
// inside a record, a change of format or text after the records makes it Binary. ChipBytes passes
// its length because raw bytes may contain a zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Shapes,
    ::testing::Values(
        ShapeCase{"IntelHex", FormatIntelHex(Pattern(40), 16), DumpFormat::IntelHex},
        ShapeCase{"IntelHexCrLfBlankLinesAndIndent", "\r\n  :00000001ff \r\n\n", DumpFormat::IntelHex},
        ShapeCase{"IntelHexBadChecksumAndCutShort", ":1000000\n:10", DumpFormat::IntelHex},
        ShapeCase{"IntelHexThenADosEnd", kEof + "\x1A\r\n", DumpFormat::IntelHex},
        ShapeCase{"SRecords", FormatSRecord(Pattern(40), 16, "x"), DumpFormat::SRecord},
        ShapeCase{"SRecordsLowerCase", "s9030000fc\n", DumpFormat::SRecord},
        ShapeCase{"Empty", "", DumpFormat::Binary},
        ShapeCase{"OnlyBlankLines", "\n \n", DumpFormat::Binary},
        ShapeCase{"MixedFormats", kEof + "S9030000FC\n", DumpFormat::Binary},
        ShapeCase{"ABlankInsideARecord", ":00 000001FF\n", DumpFormat::Binary},
        ShapeCase{"NotADigitAfterTheS", "SX030000FC\n", DumpFormat::Binary},
        ShapeCase{"TextAfterTheRecords", kEof + "done\n", DumpFormat::Binary},
        ShapeCase{"BytesAfterADosEnd", kEof + "\x1A" + ":00", DumpFormat::Binary},
        ShapeCase{"ChipBytes", std::string(reinterpret_cast<const char*>(Pattern(64).data()), 64),
                  DumpFormat::Binary}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SRecord, AddressSizesHeaderAndACountRecordAsTheEnd) {
  // The three data records use 2-, 3- and 4-byte addresses in one file. The S5 record carries the
  // count 3 in its address field, which leaves out the S0 header, and here it ends the file
  // without an S7, S8 or S9.
  const std::string text = SRec('0', 2, 0, {'h', 'i'}) + SRec('1', 2, 0, {1}) + SRec('2', 3, 0x10, {2}) +
                           SRec('3', 4, 0x20, {3}) + SRec('5', 2, 3, {});
  const RecordImage r = ParseSRecord(text, 64);
  ASSERT_TRUE(r.error.empty()) << r.error;
  Bytes want(64, 0xFF);
  want[0] = 1;
  want[0x10] = 2;
  want[0x20] = 3;
  EXPECT_EQ(r.bytes, want);
}

TEST(Format, RecordsOf16And32BytesReadBack) {
  // 1000 is not a multiple of 16 or 32, so its last record is a short one of 8 bytes.
  for (const std::size_t size : {256u, 2048u, 16384u, 1000u}) {
    const Bytes image = Pattern(size);
    for (const unsigned per : {16u, 32u}) {
      const std::string hex = FormatIntelHex(image, per);
      const std::string srec = FormatSRecord(image, per, "24C16");
      EXPECT_EQ(ParseIntelHex(hex, size).bytes, image) << size << " " << per;
      EXPECT_EQ(ParseSRecord(srec, size).bytes, image) << size << " " << per;
      // Rounded up: 1000 bytes at 16 each give 63 records. Intel HEX adds one end record;
      // S-records add the header, the count and the termination.
      const std::size_t records = (size + per - 1) / per;
      EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), static_cast<long>(records + 1));
      EXPECT_EQ(std::count(srec.begin(), srec.end(), '\n'), static_cast<long>(records + 3));
    }
  }
  const std::string hex = FormatIntelHex(Pattern(32), 16);
  EXPECT_EQ(hex.substr(0, 9), ":10000000");
  EXPECT_EQ(hex.substr(hex.size() - 12), kEof);
  const std::string srec = FormatSRecord(Pattern(32), 32, "24C02");
  // The header holds the name as ASCII. Its count is 2 + 5 + 1 = 8, and the bytes sum to 0x113, so
  // the checksum is the complement of 0x13, EC.
  EXPECT_EQ(srec.substr(0, srec.find('\n')), "S00800003234433032EC");
  // Two lines of 11 characters each. All 32 bytes fit in one record, so the count is 1.
  EXPECT_EQ(srec.substr(srec.size() - 22), "S5030001FB\nS9030000FC\n");
}

TEST(Format, PastSixtyFourKilobytesUsesLongerAddresses) {
  // The image runs 32 bytes past 64 KiB, so exactly one record of 32 bytes starts at 0x10000,
  // where a 16-bit address no longer reaches.
  const Bytes image = Pattern(0x10020);
  const std::string hex = FormatIntelHex(image, 32);
  EXPECT_NE(hex.find(":020000040001F9\n"), std::string::npos);
  EXPECT_EQ(ParseIntelHex(hex, image.size()).bytes, image);
  const std::string srec = FormatSRecord(image, 32, "");
  // S2 is used for the whole file, also for the low addresses that S1 could hold. The newline in
  // the search text limits the match to the start of a line.
  EXPECT_EQ(srec.find("\nS1"), std::string::npos);
  EXPECT_NE(srec.find("\nS2"), std::string::npos);
  EXPECT_EQ(ParseSRecord(srec, image.size()).bytes, image);
}

TEST(Format, ByNameAndByExtension) {
  EXPECT_EQ(DumpFormatForPath("a.HEX"), DumpFormat::IntelHex);
  // Only the extension of the last path component counts, not the one on the folder.
  EXPECT_EQ(DumpFormatForPath("dir.s19/a.ihx"), DumpFormat::IntelHex);
  for (const char* p : {"a.srec", "a.s19", "a.S28", "a.s37", "a.mot"})
    EXPECT_EQ(DumpFormatForPath(p), DumpFormat::SRecord) << p;
  for (const char* p : {"a.eep", "a.IHEX"}) EXPECT_EQ(DumpFormatForPath(p), DumpFormat::IntelHex) << p;
  for (const char* p : {"a.bin", "a", "hex", ".hex.bak", "a.txt"})
    EXPECT_EQ(DumpFormatForPath(p), DumpFormat::Binary) << p;
  // Only a name that says so is raw bytes; any other is read by content.
  EXPECT_EQ(DumpFormatForName("a.BIN"), DumpFormat::Binary);
  // For these names the path function above answers Binary, while this one returns no value, so a
  // caller can tell a guess from a stated format.
  for (const char* p : {"a", "a.txt", "hex", ".hex.bak"}) EXPECT_FALSE(DumpFormatForName(p)) << p;
  EXPECT_EQ(DumpFormatFromName("ihex"), DumpFormat::IntelHex);
  EXPECT_EQ(DumpFormatFromName("srec"), DumpFormat::SRecord);
  EXPECT_EQ(DumpFormatFromName("bin"), DumpFormat::Binary);
  // This function takes a format's name, not a file extension, so "hex" is unknown to it although
  // "a.hex" is a valid file name.
  EXPECT_FALSE(DumpFormatFromName("hex"));
}

// Against an independent converter, in both directions.
class WithSrecCat : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(_WIN32)
    // Skipping here leaves out the test body, but TearDown still runs, with dir empty.
    GTEST_SKIP() << "the converter is a Linux test tool";
#else
    static std::atomic<int> n{0};
    dir = fs::path(TAVRO_TEST_TMP) / ("srec-" + std::to_string(n++) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The counter starts at 0 in each process, so a folder of the same name may be left from an
    // earlier run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Required, not optional: the test packages install it.
    ASSERT_EQ(std::system("srec_cat -version >/dev/null 2>&1"), 0) << "srec_cat (package srecord) is missing";
#endif
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  void Convert(const std::string& args) {
    // The cd happens in the child shell, so file names in the arguments are relative to the test's
    // folder and the test process keeps its own working directory. Error output goes to a file so
    // that a failure can show it.
    const std::string cmd = "cd '" + dir.string() + "' && srec_cat " + args + " 2>srec.err";
    // ASSERT_EQ returns from this helper only; the calling test goes on to its next statement.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << Text("srec.err");
  }
  // Binary mode keeps line ends as the converter wrote them. A file that cannot be opened reads as
  // empty text, so a comparison then fails on content.
  std::string Text(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  Bytes Data(const std::string& name) const {
    const std::string t = Text(name);
    return {t.begin(), t.end()};
  }
  void Put(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // converter is started on it.
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  void Put(const std::string& name, const Bytes& b) const { Put(name, std::string(b.begin(), b.end())); }
  fs::path dir;
};

TEST_F(WithSrecCat, ReadsWhatWeWrite) {
  const Bytes image = Pattern(16384, 11);
  for (const unsigned per : {16u, 32u}) {
    Put("ours.hex", FormatIntelHex(image, per));
    Put("ours.s19", FormatSRecord(image, per, "24C128"));
    // The converter writes plain bytes, so a wrong address in our records would show up as shifted
    // or missing data and not only as a parse error.
    Convert("ours.hex -intel -o from-hex.bin -binary");
    Convert("ours.s19 -motorola -o from-srec.bin -binary");
    EXPECT_EQ(Data("from-hex.bin"), image) << per;
    EXPECT_EQ(Data("from-srec.bin"), image) << per;
  }
}

TEST_F(WithSrecCat, WeReadWhatItWrites) {
  const Bytes image = Pattern(2048, 5);
  Put("in.bin", image);
  // Whole images in its default layout, in 16-byte lines and with 3- and
  // 4-byte S-record addresses.
  const char* const whole[] = {
      "in.bin -binary -o t.hex -intel",
      "in.bin -binary -o t.hex -intel -line-length=44",
      "in.bin -binary -o t.srec -motorola",
      "in.bin -binary -o t.srec -motorola -address-length=3",
      "in.bin -binary -o t.srec -motorola -address-length=4 -line-length=46",
  };
  for (const char* args : whole) {
    Convert(args);
    // The arguments name the output format, and this picks both the parser and the file to read,
    // so each entry must write t.hex or t.srec to match.
    const bool intel = std::string(args).find("-intel") != std::string::npos;
    const RecordImage r = intel ? ParseIntelHex(Text("t.hex"), 2048) : ParseSRecord(Text("t.srec"), 2048);
    EXPECT_TRUE(r.error.empty()) << args << ": " << r.error;
    EXPECT_EQ(r.bytes, image) << args;
  }

  // Pieces with gaps: the gaps read as erased.
  Bytes gaps(2048, 0xFF);
  std::copy(image.begin() + 0x10, image.begin() + 0x100, gaps.begin() + 0x10);
  // The end is exclusive, as in the crop ranges below, so the chip's last byte at 0x7FF stays 0xFF
  // and tests a gap at the very end.
  std::copy(image.begin() + 0x400, image.begin() + 0x7FF, gaps.begin() + 0x400);
  Convert("in.bin -binary -crop 0x10 0x100 0x400 0x7FF -o g.hex -intel");
  Convert("in.bin -binary -crop 0x10 0x100 0x400 0x7FF -o g.s37 -motorola -address-length=4");
  EXPECT_EQ(ParseIntelHex(Text("g.hex"), 2048).bytes, gaps);
  EXPECT_EQ(ParseSRecord(Text("g.s37"), 2048).bytes, gaps);

  // Past 64 KiB, Intel HEX needs its extended address records.
  Convert("in.bin -binary -offset 0x10000 -o far.hex -intel");
  // The capacity must include the 64 KiB in front of the data, or the first record would already
  // be out of range.
  const RecordImage far = ParseIntelHex(Text("far.hex"), 0x10000 + 2048);
  ASSERT_TRUE(far.error.empty()) << far.error;
  // Everything below 0x10000 is a gap, so only the last 2048 bytes are compared with the image.
  EXPECT_EQ(Bytes(far.bytes.begin() + 0x10000, far.bytes.end()), image);
  // ... and a 2048-byte chip refuses it, naming the first record's line.
  const RecordImage refused = ParseIntelHex(Text("far.hex"), 2048);
  EXPECT_NE(refused.error.find("past the chip's capacity"), std::string::npos) << refused.error;
}

}  // namespace
}  // namespace tavro
