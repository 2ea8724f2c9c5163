// SPDX-License-Identifier: GPL-3.0-or-later
// tavro-cli's data commands end to end through its binary, against the
// simulated programmer: blank, checksum, verify --all, write --verify, the
// record file formats and --json. The runner needs a POSIX shell.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ScratchFolder.h"
#include "dumpfile/Checksum.h"
#include "dumpfile/HexRecords.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Pattern;

// Runs the built tavro-cli in a scratch folder and judges it from outside, by exit code, stdout,
// stderr and the chip file the simulator writes back. A test puts its files in place with Put,
// calls Run with a --simulate setup, and reads the results from Result and Get. Every run starts a
// new process, so the files in the folder are what one run hands to the next. The codes expected
// here are 0 for success, 1 for a failed transfer, 2 for refused arguments or input, 3 for no
// programmer and 5 for a chip that is not blank or differs. A code of -1 means that the tool did
// not exit normally.
struct Result {
  int code = -1;
  std::string out, err;
};

// The base of all fixtures here. Its helpers take names relative to the scratch folder, the same
// names the command lines use, since Run changes into that folder first.
class CliData : public test::ScratchFolderTest {
 protected:
  CliData() : ScratchFolderTest("cli-data") {}

  void Put(const std::string& name, const Bytes& b) const { test::PutFile(P(name), b); }
  // Binary mode keeps CR, NUL and other control bytes as the test gives them. The temporary stream
  // is closed at the end of the statement, so the tool sees the whole file.
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(P(name), std::ios::binary) << text;
  }
  std::string Text(const std::string& name) const { return test::FileText(P(name)); }
  Bytes Get(const std::string& name) const { return test::FileBytes(P(name)); }

  // The tool in the test folder, stdin from /dev/null (or the file input);
  // with terminal, its stdout is a terminal (through script(1)) and stderr
  // still a file.
  Result Run(const std::string& args, bool terminal = false, const std::string& input = "/dev/null") {
    // A TAVRO_SIMULATE set where the tests run is taken out of the environment, so that it cannot
    // reach the tool. args goes to the shell unquoted: blanks separate arguments, and special
    // characters would be interpreted.
    const std::string tool = "env -u TAVRO_SIMULATE '" + std::string(TAVRO_CLI_PATH) + "' " + args;
    // With a terminal, stderr is redirected inside the command given to script, as script would
    // otherwise mix it into the terminal's output. Its -e passes on the tool's exit code, which
    // the tests compare, and -q leaves out its own messages.
    const std::string cmd =
        "cd '" + dir.string() + "' && " +
        (terminal ? "script -qec \"" + tool + " 2>stderr.txt\" /dev/null >stdout.txt <'" + input + "'"
                  : tool + " >stdout.txt 2>stderr.txt <'" + input + "'");
    const int status = std::system(cmd.c_str());
    Result r;
    // A tool killed by a signal has no exit code; -1 matches no expected one, so the test fails.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Text("stdout.txt");
    r.err = Text("stderr.txt");
    if (terminal) {  // the terminal ends its lines with CR LF
      // Removes just the CR of each pair, so the same expected texts serve for terminal and file
      // output.
      for (std::size_t at; (at = r.out.find("\r\n")) != std::string::npos;) r.out.erase(at, 1);
    }
    fs::remove(P("stdout.txt"));
    fs::remove(P("stderr.txt"));
    return r;
  }

  // The two lines that 'checksum' prints first on stdout and 'read' prints on stderr after its
  // success line.
  static std::string Sums(const Bytes& b) {
    return "CRC-32  " + dumpfile::Crc32Hex(dumpfile::Crc32(b.data(), b.size())) + "\nSHA-256 " +
           dumpfile::DigestHex(dumpfile::Sha256(b.data(), b.size())) + "\n";
  }
  // checksum's lines after those two: CRC-16/CCITT and the byte sums with
  // their two's complements, worked out here from the bytes.
  static std::string MoreSums(const Bytes& b) {
    // Cannot overflow with the sizes used: 8192 bytes of 0xFF add up to 2088960.
    unsigned sum = 0;
    for (std::uint8_t x : b) sum += x;
    char line[160];
    // The outer masks matter when the low part of the sum is zero: 0x100 - 0 is 0x100, which must
    // print as 00 and not as 100. For a sum of 0x1234 the lines show 34 with cc and 1234 with
    // edcc.
    std::snprintf(line, sizeof line, "CRC-16  %04x\nSUM-8   %02x (two's complement %02x)\nSUM-16  %04x (two's complement %04x)\n",
                  unsigned(dumpfile::Crc16Ccitt(b.data(), b.size())), sum & 0xFF, (0x100 - (sum & 0xFF)) & 0xFF,
                  sum & 0xFFFF, (0x10000 - (sum & 0xFFFF)) & 0xFFFF);
    return line;
  }
};

// ---- blank -----------------------------------------------------------------

struct BlankCase {
  const char* name;
  // Pairs of address and value; the addresses must be below 2048, the size of the chip the test
  // builds.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> set;  // bytes other than 0xFF
  int code;
  // The whole of stdout, compared exactly; empty for an erased chip, whose success is told on
  // stderr.
  const char* out;
};

// GoogleTest finds this overload by the argument's type and names the case in a failure message.
// Without it the struct would be printed as raw bytes.
void PrintTo(const BlankCase& c, std::ostream* os) { *os << c.name; }

class CliBlank : public CliData, public ::testing::WithParamInterface<BlankCase> {};

TEST_P(CliBlank, ExitAndTheFirstByteThatIsNotErased) {
  const BlankCase& c = GetParam();
  // 2048 bytes is the capacity of the 24C16 simulated below.
  Bytes chip(2048, 0xFF);
  for (const auto& [at, v] : c.set) chip[at] = v;
  Put("chip.bin", chip);
  const Result r = Run("--simulate=24C16:chip.bin blank");
  EXPECT_EQ(r.code, c.code) << r.err;
  EXPECT_EQ(r.out, c.out);
  // The verdict for people is on stderr in either case, while stdout carries just the finding.
  EXPECT_NE(r.err.find(c.code == 0 ? "成功 (success: 24C16, 2048 bytes blank (all 0xFF))"
                                   : "失败 (the chip is not blank)"),
            std::string::npos)
      << r.err;
}

// The cases cover the first and the last address (0x7FF is 2047), a byte with a single bit cleared
// (0xFE), and several bytes, of which the lowest address is reported and all are counted.
// GoogleTest allows only letters, digits and underscores in the names the last argument returns.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliBlank,
    ::testing::Values(BlankCase{"Erased", {}, 0, ""},
                      BlankCase{"OneZeroAtTheEnd", {{0x7FF, 0x00}}, 5,
                                "first byte not 0xFF at 0x07FF: 0x00; 1 of 2048 bytes are not 0xFF\n"},
                      BlankCase{"FirstOfThree", {{0x123, 0xFE}, {0x400, 0x12}, {0x7FF, 0x00}}, 5,
                                "first byte not 0xFF at 0x0123: 0xFE; 3 of 2048 bytes are not 0xFF\n"},
                      BlankCase{"AtZero", {{0, 0x7F}}, 5,
                                "first byte not 0xFF at 0x0000: 0x7F; 1 of 2048 bytes are not 0xFF\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A chip that could not be read to its end is neither blank nor not blank, so the code is 1 rather
// than 5 and stdout stays empty.
TEST_F(CliData, BlankOnAFailedTransferIsNoVerdict) {
  const Result r = Run("--simulate=24C16,fail-at=20 blank");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("失败 (a transfer to the programmer failed)"), std::string::npos) << r.err;
}

// ---- checksums -------------------------------------------------------------

TEST_F(CliData, ChecksumOfTheChipAndAfterARead) {
  const Bytes chip = Pattern(8192, 21);
  Put("chip.bin", chip);
  Result r = Run("--simulate=24C64:chip.bin checksum");
  ASSERT_EQ(r.code, 0) << r.err;
  // Compares all of stdout, so an extra line or another order fails too.
  EXPECT_EQ(r.out, Sums(chip) + MoreSums(chip));

  // After a read: the first two lines, on stderr, for the file's bytes.
  r = Run("--simulate=24C64:chip.bin read out.bin");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Get("out.bin"), chip);
  // The checksums must follow the success line directly, hence one search for the joined text.
  EXPECT_NE(r.err.find("成功 (success: 24C64, 8192 bytes read into the file)\n" + Sums(chip)), std::string::npos)
      << r.err;

  // Here the transfer breaks off during the command.
  r = Run("--simulate=24C64:chip.bin,fail-at=100 read out2.bin");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.find("CRC-32"), std::string::npos) << "no checksums for a failed read";
}

// ---- verify --all ----------------------------------------------------------

class CliVerifyAll : public CliData {
 protected:
  // A 24C16 holding the pattern, the file with three differing ranges.
  void SetUp() override {
    CliData::SetUp();
    chip = Pattern(2048);
    file = chip;
    // The ranges are 16 bytes at 0x10, 1 at 0x100 and 3 at 0x7FD, 20 in all. This relies on the
    // pattern having no 0xFF in the first range and no 0x00 in the last: an equal byte would split
    // a range and change the counts the tests expect.
    for (std::uint32_t a = 0x10; a <= 0x1F; ++a) file[a] = 0xFF;
    // Flipping a bit makes a difference whatever the pattern holds there.
    file[0x100] ^= 0x01;
    for (std::uint32_t a = 0x7FD; a <= 0x7FF; ++a) file[a] = 0x00;
    Put("chip.bin", chip);
    Put("file.bin", file);
  }
  // The contents of chip.bin and file.bin as SetUp wrote them. A test that changes file must Put
  // it again for the tool to see it.
  Bytes chip, file;
};

TEST_F(CliVerifyAll, ListsEveryRangeAndATotal) {
  const Result r = Run("--simulate=24C16:chip.bin verify --all file.bin");
  EXPECT_EQ(r.code, 5) << r.err;
  char first[96];
  std::snprintf(first, sizeof first, "first difference at 0x0010: file 0xFF, chip 0x%02X\n", chip[0x10]);
  // n bytes from at as the tool prints them, "FF 00 12". buf holds a blank, two digits and the
  // terminating zero.
  auto bytes = [](const Bytes& b, std::size_t at, std::size_t n) {
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", b[at + i]);
      s += buf;
    }
    return s;
  };
  // A range shows at most eight bytes a side: the one of 16 ends in "...", the one of 3 is shown
  // whole. "1 byte" has an extra blank behind it to keep the columns in line.
  const std::string want = std::string(first) +
                           "0x0010-0x001F     16 bytes  file " + bytes(file, 0x10, 8) + " ...  chip " +
                           bytes(chip, 0x10, 8) + " ...\n" +
                           "0x0100-0x0100      1 byte   file " + bytes(file, 0x100, 1) + "  chip " +
                           bytes(chip, 0x100, 1) + "\n" +
                           "0x07FD-0x07FF      3 bytes  file 00 00 00  chip " + bytes(chip, 0x7FD, 3) + "\n" +
                           "3 differing ranges, 20 bytes\n";
  EXPECT_EQ(r.out, want);
  EXPECT_NE(r.err.find("失败 (the chip differs from the file)"), std::string::npos) << r.err;
}

TEST_F(CliVerifyAll, LimitBoundsTheListAndCountsTheRest) {
  // --limit works without --all, and behind the file name. One range of three is listed, so two
  // are reported as left out; the total still covers all three.
  const Result r = Run("--simulate=24C16:chip.bin verify file.bin --limit 1");
  EXPECT_EQ(r.code, 5) << r.err;
  EXPECT_NE(r.out.find("0x0010-0x001F"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("0x0100-0x0100"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("... 2 more ranges not listed (--limit 0 lists all)\n3 differing ranges, 20 bytes\n"),
            std::string::npos)
      << r.out;
}

TEST_F(CliVerifyAll, ATerminalSeesTwentyRangesAPipeAll) {
  // Starts from the chip again, to drop the three ranges SetUp put in.
  file = chip;
  // Addresses 0, 8, ... 192. The seven equal bytes in between keep neighbours from merging into
  // one range.
  for (std::uint32_t a = 0; a < 25 * 8; a += 8) file[a] ^= 0xFF;  // 25 ranges of one byte
  Put("file.bin", file);
  // Counts the range lines by the line break in front of their address. The "first difference"
  // line comes before them, so the first range has such a break too.
  auto listed = [](const std::string& out) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = out.find("\n0x", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // On a terminal 20 ranges are shown by default, which leaves 25 - 20 = 5 for the note.
  Result r = Run("--simulate=24C16:chip.bin verify --all file.bin", true);
  EXPECT_EQ(r.code, 5) << r.err;
  EXPECT_EQ(listed(r.out), 20u) << r.out;
  EXPECT_NE(r.out.find("... 5 more ranges not listed"), std::string::npos) << r.out;
  // A limit of 0 lifts the terminal's default.
  r = Run("--simulate=24C16:chip.bin verify --all --limit 0 file.bin", true);
  EXPECT_EQ(listed(r.out), 25u) << r.out;
  // Without a terminal the same command lists all 25, so a script gets the complete list.
  r = Run("--simulate=24C16:chip.bin verify --all file.bin");
  EXPECT_EQ(listed(r.out), 25u) << r.out;
  EXPECT_NE(r.out.find("25 differing ranges, 25 bytes\n"), std::string::npos) << r.out;
}

TEST_F(CliVerifyAll, EqualIsSuccess) {
  // The file compared is the very one the simulated chip was loaded from.
  const Result r = Run("--simulate=24C16:chip.bin verify --all chip.bin");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("成功 (success: 24C16, 2048 bytes the chip equals the file)"), std::string::npos) << r.err;
}

TEST_F(CliVerifyAll, Json) {
  // With --limit 2 the third range is missing from "ranges", but range_count and differing_bytes
  // still count it. Single values are decimal numbers, and runs of bytes are hex strings of at
  // most eight bytes, so the 16 bytes of 0xFF show as 16 digits. Index 256 is address 0x100.
  const Result r = Run("--simulate=24C16:chip.bin verify --all --limit 2 --json file.bin");
  EXPECT_EQ(r.code, 5) << r.err;
  char want[1024];
  std::snprintf(want, sizeof want,
                "{\"command\":\"verify\",\"exit\":5,\"chip\":\"24C16\",\"capacity\":2048,\"file\":\"file.bin\","
                "\"format\":\"bin\",\"equal\":false,\"first_difference\":{\"address\":16,\"file\":255,\"chip\":%u},"
                "\"ranges\":[{\"start\":16,\"end\":31,\"count\":16,\"file\":\"ffffffffffffffff\",\"chip\":"
                "\"%02x%02x%02x%02x%02x%02x%02x%02x\"},{\"start\":256,\"end\":256,\"count\":1,\"file\":\"%02x\","
                "\"chip\":\"%02x\"}],\"range_count\":3,\"ranges_listed\":2,\"differing_bytes\":20}\n",
                chip[16], chip[16], chip[17], chip[18], chip[19], chip[20], chip[21], chip[22], chip[23], file[256],
                chip[256]);
  EXPECT_EQ(r.out, want);
  EXPECT_NE(r.err.find("失败"), std::string::npos) << "the human words stay on stderr";
}

// ---- write --verify --------------------------------------------------------

TEST_F(CliData, WriteVerifyReadsBack) {
  // No chip.bin is made beforehand; the simulator creates it when the chip is written.
  Put("in.bin", Pattern(256, 9));
  const Result r = Run("--simulate=24C02:chip.bin write -V in.bin");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get("chip.bin"), Pattern(256, 9));
  // Writing and reading back each have a success line, in that order.
  EXPECT_NE(r.err.find("成功 (success: 24C02, 256 bytes written)\n"
                       "成功 (success: 24C02, 256 bytes read back, the chip equals the file)\n"),
            std::string::npos)
      << r.err;
}

TEST_F(CliData, WriteVerifyCatchesAWriteProtectedChip) {
  // An erased chip, so that a write that changed anything would show.
  Put("chip.bin", Bytes(256, 0xFF));
  Put("in.bin", Pattern(256, 9));
  // The simulated chip acknowledges the write and keeps its bytes, so nothing but the read-back
  // can notice. The option stands before the command here, which must work as well.
  const Result r = Run("--simulate=24C02:chip.bin,write-protect --verify write in.bin");
  EXPECT_EQ(r.code, 5) << r.err;
  EXPECT_EQ(Get("chip.bin"), Bytes(256, 0xFF));
  char want[80];
  // The chip still holds 0xFF, so the first byte already differs, given that the pattern does not
  // begin with 0xFF.
  std::snprintf(want, sizeof want, "first difference at 0x0000: file 0x%02X, chip 0xFF\n", Pattern(256, 9)[0]);
  EXPECT_EQ(r.out, want);
  EXPECT_NE(r.err.find("write-protected"), std::string::npos) << r.err;
  // Without --verify the same write says success, as it always did.
  EXPECT_EQ(Run("--simulate=24C02:chip.bin,write-protect write in.bin").code, 0);
}

TEST_F(CliData, WriteVerifyWhoseReadBackFails) {
  Put("in.bin", Pattern(256, 9));
  // Identify 1-2, check 3-4, chip report 5, blocks 6-9; then the read-back's
  // check 10-11, chip report 12, its reports from 13.
  const Result r = Run("--simulate=24C02:chip.bin,fail-at=15 write --verify in.bin");
  // Report 15 is the third of the read-back's data reports. The writing was complete by then, so
  // the chip holds the file, but a comparison that could not finish is a failed transfer and not a
  // difference.
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(Get("chip.bin"), Pattern(256, 9));
  // The success of the write must be told before the failure of the read-back.
  EXPECT_NE(r.err.find("bytes written)\n失败 (a transfer to the programmer failed)"), std::string::npos) << r.err;
}

// ---- record files ----------------------------------------------------------

TEST_F(CliData, ReadWriteVerifyIntelHexAndSRecords) {
  const Bytes chip = Pattern(2048, 4);
  Put("chip.bin", chip);
  // The extension picks the format, with 16 data bytes a record unless --record-size says
  // otherwise.
  ASSERT_EQ(Run("--simulate=24C16:chip.bin read dump.hex").code, 0);
  EXPECT_EQ(Text("dump.hex"), dumpfile::FormatIntelHex(chip, 16));
  // An upper-case extension counts as well. The S-record header carries the chip's name.
  ASSERT_EQ(Run("--simulate=24C16:chip.bin read --record-size 32 dump.S19").code, 0);
  EXPECT_EQ(Text("dump.S19"), dumpfile::FormatSRecord(chip, 32, "24C16"));
  // For an extension that names no record format, --format decides.
  ASSERT_EQ(Run("--simulate=24C16:chip.bin read --format ihex dump.txt").code, 0);
  EXPECT_EQ(Text("dump.txt"), dumpfile::FormatIntelHex(chip, 16));
  ASSERT_EQ(Run("--simulate=24C16:chip.bin read --format bin dump2.hex").code, 0);
  EXPECT_EQ(Get("dump2.hex"), chip) << "--format wins over the extension";

  // Reads back the two files written above, with the format taken from the name again.
  EXPECT_EQ(Run("--simulate=24C16:chip.bin verify dump.hex").code, 0);
  EXPECT_EQ(Run("--simulate=24C16:chip.bin verify dump.S19").code, 0);

  // A file with gaps: the gaps are written as 0xFF.
  Bytes part(2048, 0xFF);
  // What the chip must hold with --fill 0xFF: 100 bytes at 0x200 and 0xFF everywhere else.
  std::copy(chip.begin(), chip.begin() + 100, part.begin() + 0x200);
  // Ends with the data, at 0x200 + 100 = 612 bytes, so the records made from it do not go on to
  // the end of the chip.
  Bytes moved(0x200 + 100, 0xFF);
  std::copy(chip.begin(), chip.begin() + 100, moved.begin() + 0x200);
  const std::string full = dumpfile::FormatIntelHex(moved, 16);
  std::string sparse;  // keep only the records that carry the data
  // Drops the records that hold 16 bytes of 0xFF, the 32 records below 0x200. The seven with data
  // (six of 16 bytes, one of 4) and the end record stay. The last line must end in a line feed as
  // well, or end would wrap round to 0.
  for (std::size_t at = 0; at < full.size();) {
    const std::size_t end = full.find('\n', at) + 1;
    const std::string line = full.substr(at, end - at);
    if (line.find("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF") == std::string::npos) sparse += line;
    at = end;
  }
  Put("part.ihx", sparse);
  // By default the bytes no record gives keep the chip's contents.
  Bytes kept = chip;
  // The same 100 bytes laid over the chip's old contents instead of over 0xFF.
  std::copy(chip.begin(), chip.begin() + 100, kept.begin() + 0x200);
  Result w = Run("--simulate=24C16:chip.bin write part.ihx");
  ASSERT_EQ(w.code, 0) << w.err;
  EXPECT_EQ(Get("chip.bin"), kept);
  // With --fill, as 0xFF.
  Put("chip.bin", chip);
  // chip.bin was put back first, because the write before had changed it; the old bytes must now
  // give way to the fill.
  w = Run("--simulate=24C16:chip.bin write --fill 0xFF part.ihx");
  ASSERT_EQ(w.code, 0) << w.err;
  EXPECT_EQ(Get("chip.bin"), part);
}

struct BadFileCase {
  const char* name;
  const char* file;
  // A std::string and not a C string, because one case has a NUL byte in its text.
  std::string text;
  // The message behind the quoted file name, as far as the case pins it down.
  const char* says;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class CliBadRecordFile : public CliData, public ::testing::WithParamInterface<BadFileCase> {};

// A file with a bad record is refused as a whole: no byte of the records before the bad one may
// reach the chip.
TEST_P(CliBadRecordFile, IsAUsageErrorAndTheChipIsUntouched) {
  const BadFileCase& c = GetParam();
  const Bytes chip = Pattern(256, 6);
  Put("chip.bin", chip);
  Put(c.file, c.text);
  // verify must refuse the same files with the same message, so both commands run against one chip
  // file.
  for (const char* command : {"write", "verify"}) {
    const Result r = Run(std::string("--simulate=24C02:chip.bin ") + command + " " + c.file);
    EXPECT_EQ(r.code, 2) << command;
    EXPECT_NE(r.err.find(std::string("tavro-cli: \"") + c.file + "\" " + c.says), std::string::npos)
        << command << ": " << r.err;
    for (const char ch : r.err)  // the terminal shows the file's bytes, it is not driven by them
      EXPECT_TRUE(ch == '\n' || (static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7F))
          << command << ": byte " << int(static_cast<unsigned char>(ch)) << " in " << r.err;
    EXPECT_EQ(Get("chip.bin"), chip);
  }
}

std::string Good256Hex() { return dumpfile::FormatIntelHex(Pattern(256), 16); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadRecordFile,
    ::testing::Values(
        // Line 3 of an otherwise good file with its checksum spoilt.
        BadFileCase{"BadChecksum", "a.hex",
                    [] {
                      std::string t = Good256Hex();
                      // Skips two line feeds; the last character before the third is the low digit
                      // of the record's checksum.
                      const std::size_t line3 = t.find('\n', t.find('\n') + 1) + 1;
                      const std::size_t end = t.find('\n', line3);
                      t[end - 1] = t[end - 1] == '0' ? '1' : '0';
                      return t;
                    }(),
                    "line 3: bad checksum"},
        // A 24C16's image on a 24C02.
        BadFileCase{"PastTheCapacity", "big.hex", dumpfile::FormatIntelHex(Pattern(2048), 16),
                    "line 17: address 0x0100 is past the chip's capacity of 256 bytes"},
        BadFileCase{"CutShort", "cut.s19", dumpfile::FormatSRecord(Pattern(256), 16, "x").substr(0, 200),
                    "line 6: "},
        BadFileCase{"NotRecords", "text.mot", "hello\n", "line 1: not an S-record"},
        // A record's raw bytes are shown escaped.
        BadFileCase{"Escape", "a.hex", ":10\x1B[2J\n:00000001FF\n", "line 1: '\\x1B' is not a hex digit"},
        BadFileCase{"Nul", "a.hex", std::string(":1\0\n", 4) + ":00000001FF\n", "line 1: '\\x00' is not a hex digit"},
        BadFileCase{"BadUtf8", "a.hex", ":1\xC3\n:00000001FF\n", "line 1: '\\xC3' is not a hex digit"},
        BadFileCase{"SRecordType", "a.s19", "S\x9B" "030000FC\nS9030000FC\n", "line 1: unknown record type S\\x9B"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what FILE is read as ---------------------------------------------------

// A 16-byte image at address 0, as records, and what a 24C16 holding
// Pattern(2048, 5) holds after it is written there.
const Bytes kPart = Pattern(16, 7);
std::string PartHex() { return dumpfile::FormatIntelHex(kPart, 16); }
std::string PartSRec() { return dumpfile::FormatSRecord(kPart, 16, "part"); }
// The expected chip when a partial file keeps the rest: 16 bytes of kPart, then the 2032 of the
// old pattern.
Bytes Patched() {
  Bytes b = Pattern(2048, 5);
  std::copy(kPart.begin(), kPart.end(), b.begin());
  return b;
}

// What the chip holds afterwards: the decoded records laid over the old bytes, the file's own
// characters as data, or the old bytes alone.
enum class Then { Patched, AsBytes, Untouched };

struct ContentCase {
  const char* name;
  const char* file;  // "-": the text on standard input
  std::string text;
  // Placed between the command and the file name; may be empty.
  const char* options;
  int code;
  Then chip;
  const char* says;  // on stderr
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class CliFormatByContent : public CliData, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(CliFormatByContent, WriteReadsWhatTheFileIs) {
  const ContentCase& c = GetParam();
  Put("chip.bin", Pattern(2048, 5));
  // For standard input the text goes into in.txt, which Run then redirects to the tool; other
  // cases get an empty standard input.
  Put(std::string(c.file) == "-" ? "in.txt" : c.file, c.text);
  const Result r = Run(std::string("--simulate=24C16:chip.bin write ") + c.options + " " + c.file, false,
                       std::string(c.file) == "-" ? "in.txt" : "/dev/null");
  EXPECT_EQ(r.code, c.code) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  // For AsBytes: the text as raw data, with 0xFF for the bytes it does not reach.
  Bytes bytes(c.text.begin(), c.text.end());
  bytes.resize(2048, 0xFF);
  EXPECT_EQ(Get("chip.bin"), c.chip == Then::Patched ? Patched() : c.chip == Then::AsBytes ? bytes : Pattern(2048, 5));
}

// Steps over both characters after each insertion. A step of one would find the same line feed
// again and never end.
std::string CrLf(std::string t) {
  for (std::size_t at = 0; (at = t.find('\n', at)) != std::string::npos; at += 2) t.insert(at, "\r");
  return t;
}

std::string Spoilt(std::string t) {  // the first record's checksum
  const std::size_t end = t.find('\n');
  // Chosen so that the digit changes whatever it was.
  t[end - 1] = t[end - 1] == '0' ? '1' : '0';
  return t;
}

// 2048 bytes of the chip less the 16 of kPart.
const char* const kKept = "the other 2032 keep the chip's contents";

// An extension that names a record format is believed, and other names are judged by content. A
// .bin that looks like records is refused until --format settles it. One line that is no record
// makes the text plain bytes, whereas a wrong checksum leaves it a record file with an error. A
// 0x1A behind the end record is ignored. In TextIsBytes the two lines have 12 and 13 characters,
// which leaves 2048 - 25 = 2023.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliFormatByContent,
    ::testing::Values(
        ContentCase{"EepIsHex", "p.eep", PartHex(), "", 0, Then::Patched, kKept},
        ContentCase{"IhexIsHex", "p.IHEX", PartHex(), "", 0, Then::Patched, kKept},
        ContentCase{"TxtByContent", "p.txt", PartHex(), "", 0, Then::Patched, kKept},
        ContentCase{"NoExtensionSRecords", "p", PartSRec(), "", 0, Then::Patched, kKept},
        ContentCase{"StandardInputHex", "-", PartHex(), "", 0, Then::Patched, kKept},
        ContentCase{"StandardInputSRecordsCrLf", "-", CrLf(PartSRec()), "", 0, Then::Patched, kKept},
        ContentCase{"DosEndAfterTheEndRecord", "p.hex", PartHex() + "\x1A", "", 0, Then::Patched, kKept},
        ContentCase{"DosEndByContent", "p.txt", CrLf(PartHex()) + "\x1A\r\n", "", 0, Then::Patched, kKept},
        ContentCase{"BinThatIsHexIsRefused", "p.bin", PartHex(), "", 2, Then::Untouched,
                    "tavro-cli: \"p.bin\" looks like Intel HEX; use --format ihex, or --format bin to write it "
                    "as bytes\n"},
        ContentCase{"BinThatIsSRecordsIsRefused", "p.BIN", PartSRec(), "", 2, Then::Untouched,
                    "tavro-cli: \"p.BIN\" looks like S-records; use --format srec, or --format bin to write it "
                    "as bytes\n"},
        ContentCase{"FormatBinWritesTheText", "p.bin", PartHex(), "--format bin", 0, Then::AsBytes,
                    "success"},
        ContentCase{"FormatBinOfAnyName", "p.txt", PartHex(), "--format=bin", 0, Then::AsBytes, "success"},
        ContentCase{"FormatIhexOfAnyName", "p.bin", PartHex(), "--format ihex", 0, Then::Patched, kKept},
        ContentCase{"TextIsBytes", "notes.txt", ":00000001FF\nnot a record\n", "", 0, Then::AsBytes,
                    "the other 2023 of the 24C16 count as 0xFF"},
        ContentCase{"ABadRecordIsStillARecord", "p.txt", Spoilt(PartHex()), "", 2, Then::Untouched,
                    "\"p.txt\" line 1: bad checksum"}),
    [](const auto& info) { return std::string(info.param.name); });

// The other direction of the extension rule: the names read as HEX above are written as HEX too.
TEST_F(CliData, ReadIntoIhexAndEepWritesHex) {
  const Bytes chip = Pattern(2048, 4);
  Put("chip.bin", chip);
  for (const char* name : {"out.ihex", "out.eep"}) {
    ASSERT_EQ(Run(std::string("--simulate=24C16:chip.bin read ") + name).code, 0) << name;
    EXPECT_EQ(Text(name), dumpfile::FormatIntelHex(chip, 16)) << name;
  }
}

// ---- an input with no data --------------------------------------------------

struct EmptyCase {
  const char* name;
  // "-" and /dev/null need no file made for them.
  const char* file;
  const char* text;  // put into file; null: not made
};

void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class CliEmptyInput : public CliData, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(CliEmptyInput, IsRefusedInOneLineAndTheChipKeepsItsBytes) {
  const EmptyCase& c = GetParam();
  Put("chip.bin", Pattern(2048, 5));
  // Also keeps a std::string from being built from a null pointer.
  if (c.text) Put(c.file, std::string(c.text));
  // "-" is an empty input here, because Run connects standard input to /dev/null by default.
  for (const char* command : {"write", "verify"}) {
    const Result r = Run(std::string("--simulate=24C16:chip.bin ") + command + " " + c.file);
    EXPECT_EQ(r.code, 2) << command << ": " << r.err;
    // The ending depends on the command; the reason in front of it differs from case to case and
    // is left open.
    const bool write = std::string(command) == "write";
    EXPECT_NE(r.err.find(write ? "; nothing was written ('erase' blanks the chip)\n" : "; nothing to compare\n"),
              std::string::npos)
        << command << ": " << r.err;
    // One line feed means one line: no second message and no usage text behind it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << command << ": " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Get("chip.bin"), Pattern(2048, 5)) << command;
  }
}

// Nothing at all and a well-formed record file without data count alike. The last case is found by
// content, with a CR LF line end.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliEmptyInput,
    ::testing::Values(EmptyCase{"ZeroBytes", "e.bin", ""}, EmptyCase{"DevNull", "/dev/null", nullptr},
                      EmptyCase{"StandardInput", "-", nullptr},
                      EmptyCase{"HexWithOnlyTheEndRecord", "e.hex", ":00000001FF\n"},
                      EmptyCase{"SRecordsWithOnlyTheTermination", "e.s19", "S0030000FC\nS9030000FC\n"},
                      EmptyCase{"EndRecordByContent", "e.txt", ":00000001FF\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a record file that gives part of the chip ----------------------------

TEST_F(CliData, WriteOfAPartKeepsTheRestOrFillsIt) {
  Put("chip.bin", Pattern(2048, 5));
  Put("part.s19", PartSRec());
  Result r = Run("--simulate=24C16:chip.bin write -V part.s19");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get("chip.bin"), Patched());
  // The note is printed even though nothing went wrong, so the user learns that the file covers
  // just part of the chip.
  EXPECT_NE(r.err.find("tavro-cli: note: part.s19 gives 16 of the 2048 bytes of the 24C16; the other 2032 keep "
                       "the chip's contents\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("read back, the chip equals the file"), std::string::npos) << r.err;

  // --fill sets the others, and the rest of a short raw file.
  Put("short.bin", kPart);
  // Between them the two rows try a record file and a raw one, a hex and a decimal value, and both
  // ways of attaching it. The fill covers every byte the file does not give, so what the row
  // before left on the chip does not matter.
  const struct {
    const char* args;
    std::uint8_t fill;
    const char* says;
  } fills[] = {{"write --fill 0xaa part.s19", 0xAA, "; the other 2032 are written as 0xAA\n"},
               {"write --fill=0 short.bin", 0x00, "the other 2032 of the 24C16 count as 0x00\n"}};
  for (const auto& f : fills) {
    r = Run(std::string("--simulate=24C16:chip.bin ") + f.args);
    ASSERT_EQ(r.code, 0) << f.args << ": " << r.err;
    Bytes filled(2048, f.fill);
    std::copy(kPart.begin(), kPart.end(), filled.begin());
    EXPECT_EQ(Get("chip.bin"), filled) << f.args;
    EXPECT_NE(r.err.find(f.says), std::string::npos) << r.err;
  }

  // When the chip cannot be read first, nothing is written.
  Put("chip.bin", Pattern(2048, 5));
  r = Run("--simulate=24C16:chip.bin,fail-at=8 write part.s19");
  // Keeping the other bytes means reading them before the write. Had that failure been passed
  // over, the chip would have lost them.
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(Get("chip.bin"), Pattern(2048, 5));
}

TEST_F(CliData, VerifyOfAPartComparesTheBytesItGives) {
  // The chip agrees with the file in the 16 bytes given; the other 2032 hold a pattern the file
  // says nothing about and must not count as different.
  Put("chip.bin", Patched());
  Put("part.hex", PartHex());
  Result r = Run("--simulate=24C16:chip.bin verify part.hex");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("tavro-cli: note: part.hex gives 16 of the 2048 bytes of the 24C16; only those are "
                       "compared\n成功 (success: 24C16, the chip equals the file in the 16 bytes it gives)\n"),
            std::string::npos)
      << r.err;
  r = Run("--simulate=24C16:chip.bin verify --json part.hex");
  EXPECT_EQ(r.code, 0) << r.err;
  // "compared" appears for a partial file; the results for whole files further down do not have
  // it.
  EXPECT_EQ(r.out,
            "{\"command\":\"verify\",\"exit\":0,\"chip\":\"24C16\",\"capacity\":2048,\"file\":\"part.hex\","
            "\"format\":\"ihex\",\"equal\":true,\"compared\":16}\n");

  // With --fill the others are compared with it.
  r = Run("--simulate=24C16:chip.bin verify --fill 0xFF part.hex");
  EXPECT_EQ(r.code, 5) << r.err;
  char want[96];
  // Address 16 is the first behind the part. It differs from the fill as long as the pattern has
  // no 0xFF there.
  std::snprintf(want, sizeof want, "first difference at 0x0010: file 0xFF, chip 0x%02X\n", Patched()[16]);
  EXPECT_EQ(r.out, want);

  // A difference inside the part, with every range listed.
  Bytes chip = Patched();
  // Address 3 lies inside the part, so this difference must be found without --fill.
  chip[3] ^= 0xFF;
  Put("chip.bin", chip);
  r = Run("--simulate=24C16:chip.bin verify --all part.hex");
  EXPECT_EQ(r.code, 5) << r.err;
  std::snprintf(want, sizeof want, "first difference at 0x0003: file 0x%02X, chip 0x%02X\n", kPart[3], chip[3]);
  // Takes the first line alone, as --all adds the list behind it. The same text is then all of
  // stdout when --all is left out.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), want);
  EXPECT_NE(r.out.find("\n1 differing range, 1 byte\n"), std::string::npos) << r.out;
  r = Run("--simulate=24C16:chip.bin verify part.hex");
  EXPECT_EQ(r.code, 5) << r.err;
  EXPECT_EQ(r.out, want);
  EXPECT_NE(r.err.find("失败 (the chip differs from the file)"), std::string::npos) << r.err;
}

// ---- bounded inputs ---------------------------------------------------------

TEST_F(CliData, EveryInputIsBoundedWhileItIsRead) {
  Put("chip.bin", Pattern(2048, 5));
  // A device named as records: read no further than the bound.
  Result r = Run("--simulate=24C16:chip.bin write /dev/zero --format ihex");
  EXPECT_EQ(r.code, 2) << r.err;
  // /dev/zero has no end, so a reader that took in the whole input before judging it would never
  // return.
  EXPECT_NE(r.err.find("tavro-cli: \"/dev/zero\" is too large for a HEX file of a chip\n"), std::string::npos)
      << r.err;
  // A FIFO and standard input whose lines never stop looking like records.
  const std::string tool = "env -u TAVRO_SIMULATE '" + std::string(TAVRO_CLI_PATH) + "' --simulate=24C16:chip.bin";
  // Run can take its input from a file but cannot feed the tool from another process, so the next
  // two commands are put together by hand.
  const std::string in = "cd '" + dir.string() + "' && ";
  // Opening a FIFO to write waits for a reader, so yes runs in the background. It ends by itself
  // when the tool closes its end.
  int status = std::system((in + "mkfifo f && { yes :00 >f 2>/dev/null & } && " + tool + " write f 2>fifo.txt").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(Text("fifo.txt").find("\"f\" is too large for a HEX file of a chip"), std::string::npos)
      << Text("fifo.txt");
  // The shell reports the status of the last command in a pipe, which is the tool's and not that
  // of yes.
  status = std::system((in + "yes S1 2>/dev/null | " + tool + " verify - 2>stdin.txt").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(Text("stdin.txt").find("standard input is too large for a S-record file of a chip"),
            std::string::npos)
      << Text("stdin.txt");
  EXPECT_EQ(Get("chip.bin"), Pattern(2048, 5));
  // Raw bytes are read no further than the chip needs.
  r = Run("--simulate=24C16:chip.bin write /dev/zero");
  // The same device is a good input as raw data: 2048 bytes are taken and the rest is left unread.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get("chip.bin"), Bytes(2048, 0));
}


TEST_F(CliData, RoundTripWithSrecCatThroughTheTool) {
  // The test fails and is not skipped when srec_cat is missing. It checks both formats against a
  // second implementation, which comparing the tool with its own formatter cannot do.
  ASSERT_EQ(std::system("srec_cat -version >/dev/null 2>&1"), 0) << "srec_cat (package srecord) is missing";
  const Bytes chip = Pattern(4096, 8);
  Put("chip.bin", chip);
  // Another pattern than the chip's, so a write that did nothing would be noticed.
  Put("ref.bin", Pattern(4096, 13));
  const std::string in = "cd '" + dir.string() + "' && ";
  // An address length of 3 gives S2 records, a type the S19 files above do not use.
  ASSERT_EQ(std::system((in + "srec_cat ref.bin -binary -o ref.hex -intel && "
                              "srec_cat ref.bin -binary -o ref.s28 -motorola -address-length=3")
                            .c_str()),
            0);
  ASSERT_EQ(Run("--simulate=24C32:chip.bin write ref.hex").code, 0);
  EXPECT_EQ(Get("chip.bin"), Pattern(4096, 13));
  // Compares the chip written from HEX with the same data as S-records.
  EXPECT_EQ(Run("--simulate=24C32:chip.bin verify ref.s28").code, 0);
  ASSERT_EQ(Run("--simulate=24C32:chip.bin read back.srec").code, 0);
  // The way back: srec_cat must accept what the tool wrote and get the same bytes from it.
  ASSERT_EQ(std::system((in + "srec_cat back.srec -motorola -o back.bin -binary").c_str()), 0);
  EXPECT_EQ(Get("back.bin"), Pattern(4096, 13));
}

// ---- --json ----------------------------------------------------------------

struct JsonCase {
  // Also serves as the case's description in failure messages, since these cases are given no
  // names.
  const char* args;
  int code;
  const char* out;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.args; }

class CliJson : public CliData, public ::testing::WithParamInterface<JsonCase> {};

TEST_P(CliJson, OneObjectOnStdout) {
  const JsonCase& c = GetParam();
  Bytes chip(1024, 0xFF);
  // The one byte that is not 0xFF. JSON shows it as address 5 and value 66, the decimal form of
  // 0x42.
  chip[5] = 0x42;
  Put("chip.bin", chip);
  Put("same.bin", chip);
  // Differs from the chip at address 5 alone, where it has 255.
  Put("other.bin", Bytes(1024, 0xFF));
  const Result r = Run(c.args);
  EXPECT_EQ(r.code, c.code) << r.err;
  // An exact match, so nothing but the object and its line feed may be on stdout.
  EXPECT_EQ(r.out, c.out);
}

// Without a file the simulated chip starts erased, which gives the blank and checksum cases their
// values: 1024 bytes of 0xFF add up to 0x3FC00, so sum8 is 00 and sum16 is fc00, with 0x10000 -
// 0xFC00 = 0400 as its complement. The last four cases fail at different stages; the chip's name
// and capacity appear in those that got as far as knowing the chip.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliJson,
    ::testing::Values(
        JsonCase{"--simulate=24C08:chip.bin --json identify", 0,
                 "{\"command\":\"identify\",\"exit\":0,\"chip\":\"24C08\",\"capacity\":1024}\n"},
        JsonCase{"--simulate=24C08:chip.bin list --json", 0,
                 "{\"command\":\"list\",\"exit\":0,\"programmers\":[{\"index\":1,\"path\":\"sim:programmer\","
                 "\"opened\":true,\"vendor\":\"0x6677\",\"product\":\"0x0002\",\"manufacturer\":\"Tavro "
                 "Simulation\",\"product_name\":\"24Cxx USB Programmer (simulated)\"}]}\n"},
        JsonCase{"--simulate=24C08:chip.bin --json blank", 5,
                 "{\"command\":\"blank\",\"exit\":5,\"chip\":\"24C08\",\"capacity\":1024,\"blank\":false,"
                 "\"not_blank\":1,\"first_not_blank\":{\"address\":5,\"value\":66}}\n"},
        JsonCase{"--simulate=24C08 --json blank", 0,
                 "{\"command\":\"blank\",\"exit\":0,\"chip\":\"24C08\",\"capacity\":1024,\"blank\":true,"
                 "\"not_blank\":0}\n"},
        JsonCase{"--simulate=24C08 --json checksum", 0,
                 "{\"command\":\"checksum\",\"exit\":0,\"chip\":\"24C08\",\"capacity\":1024,\"crc32\":\"b83afff4\","
                 "\"sha256\":\"5f4ecdb7b71c3e403983fe405cddcdc2f2576b655fdb3e80d94a6f7c32e58bc2\",\"crc16\":\"77eb\","
                 "\"sum8\":\"00\",\"sum8_complement\":\"00\",\"sum16\":\"fc00\",\"sum16_complement\":\"0400\"}\n"},
        JsonCase{"--simulate=24C08:chip.bin --json verify same.bin", 0,
                 "{\"command\":\"verify\",\"exit\":0,\"chip\":\"24C08\",\"capacity\":1024,\"file\":\"same.bin\","
                 "\"format\":\"bin\",\"equal\":true}\n"},
        JsonCase{"--simulate=24C08:chip.bin --json verify other.bin", 5,
                 "{\"command\":\"verify\",\"exit\":5,\"chip\":\"24C08\",\"capacity\":1024,\"file\":\"other.bin\","
                 "\"format\":\"bin\",\"equal\":false,\"first_difference\":{\"address\":5,\"file\":255,\"chip\":66}}"
                 "\n"},
        // Failures: still one object, naming the outcome.
        JsonCase{"--simulate=absent --json identify", 3,
                 "{\"command\":\"identify\",\"exit\":3,\"message\":\"通信失败\",\"error\":\"no programmer found: "
                 "vendor 0x6677, product 0x0002; 'tavro-cli list' says why\"}\n"},
        JsonCase{"--simulate=absent --json list", 3,
                 "{\"command\":\"list\",\"exit\":3,\"programmers\":[]}\n"},
        JsonCase{"--simulate=24C08,fail-at=9 --json checksum", 1,
                 "{\"command\":\"checksum\",\"exit\":1,\"chip\":\"24C08\",\"capacity\":1024,\"message\":\"失败\","
                 "\"error\":\"a transfer to the "
                 "programmer failed\"}\n"},
        JsonCase{"--simulate=24C08 --json verify missing.bin", 2,
                 "{\"command\":\"verify\",\"exit\":2,\"chip\":\"24C08\",\"capacity\":1024,"
                 "\"error\":\"cannot open \\\"missing.bin\\\": no such "
                 "file\"}\n"}));

// ---- the options' places ---------------------------------------------------

struct UsageCase {
  const char* args;
  // A part of the expected message on stderr, so a case can leave the rest open.
  const char* says;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.args; }

class CliDataUsage : public CliData, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliDataUsage, IsRefusedBeforeAnyTransfer) {
  Put("chip.bin", Pattern(256));
  Put("in.bin", Pattern(256, 1));
  // With fail-at=1 the very first report would fail and end in code 1. Code 2 therefore shows that
  // the arguments were refused before anything was sent.
  const Result r = Run(std::string("--simulate=24C02:chip.bin,fail-at=1 ") + GetParam().args);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Get("chip.bin"), Pattern(256));
}

// Covers options that belong to another command, missing, bad and repeated values, and surplus
// arguments. Some options stand before the command and some behind it, and both places must give
// the same refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliDataUsage,
    ::testing::Values(UsageCase{"read out.bin --verify", "--verify is for 'write' only"},
                      UsageCase{"-V erase", "--verify is for 'write' only"},
                      UsageCase{"write in.bin --all", "--all is for 'verify' only"},
                      UsageCase{"blank --limit 3", "--limit is for 'verify' only"},
                      UsageCase{"verify in.bin --limit x", "bad value for --limit: 'x'"},
                      UsageCase{"verify in.bin --limit", "--limit needs a value"},
                      UsageCase{"read out.hex --format hex", "unknown format 'hex' (bin, ihex or srec)"},
                      UsageCase{"blank --format ihex", "--format is for 'read', 'write' and 'verify' only"},
                      UsageCase{"read out.hex --record-size 24", "bad value for --record-size: '24' (16 or 32)"},
                      UsageCase{"write in.bin --record-size 32", "--record-size is for 'read' only"},
                      UsageCase{"read out.bin --fill 0", "--fill is for 'write' and 'verify' only"},
                      UsageCase{"write in.bin --fill 256", "bad value for --fill: '256' (a byte: 0 to 255, or "
                                                          "0x00 to 0xFF)"},
                      UsageCase{"write in.bin --fill 0x1FF", "bad value for --fill: '0x1FF'"},
                      UsageCase{"write in.bin --fill", "--fill needs a value"},
                      UsageCase{"--fill 1 write in.bin --fill=2", "--fill given twice"},
                      UsageCase{"blank extra", "unexpected argument 'extra'"},
                      UsageCase{"checksum in.bin", "unexpected argument 'in.bin'"}));


// ---- the README's session -------------------------------------------------

// Runs the README's production-line session command by command in a fresh
// folder and compares what each prints, stdout and stderr together (the tool
// keeps them in the order a terminal shows), with the lines after it.
TEST_F(CliData, TheReadmeSessionIsTrue) {
  std::ifstream in(fs::path(TAVRO_SOURCE_DIR) / "README.md");
  std::string line;
  // Two stages: lines are skipped up to the session's opening sentence, and then up to the fence
  // that opens its block. The next fence ends the reading.
  bool inSession = false, inBlock = false;
  std::vector<std::pair<std::string, std::string>> steps;  // command, output
  while (std::getline(in, line)) {
    if (!inSession) {
      inSession = line.rfind("A production-line session", 0) == 0;
      continue;
    }
    if (line.rfind("```", 0) == 0) {
      if (inBlock) break;
      inBlock = true;
      continue;
    }
    if (!inBlock) continue;
    // A line with "$ " starts a step, and the lines up to the next one are its expected output,
    // each with its line feed. Lines before the first command are dropped.
    if (line.rfind("$ ", 0) == 0)
      steps.push_back({line.substr(2), ""});
    else if (!steps.empty())
      steps.back().second += line + "\n";
  }
  // Without this a reworded README would give no steps, and the loop below would pass without
  // checking anything.
  ASSERT_GE(steps.size(), 10u) << "the session was not found in the README";
  // Goes to the front of PATH, so that the README's plain command name starts the tool under test.
  const std::string folder = fs::path(TAVRO_CLI_PATH).parent_path().string();
  // The steps share one folder and run in order, so a command can use the files an earlier one
  // left.
  for (const auto& [command, want] : steps) {
    // A script file spares the command another round of shell quoting, so it runs exactly as the
    // README prints it.
    Put("step.sh", command + "\n");
    const std::string cmd = "cd '" + dir.string() + "' && env -u TAVRO_SIMULATE PATH='" + folder +
                            "':\"$PATH\" bash step.sh >step.out 2>&1 </dev/null";
    // The exit code is not looked at; a step is judged by what it prints.
    std::system(cmd.c_str());
    EXPECT_EQ(Text("step.out"), want) << command;
  }
}

}  // namespace
}  // namespace tavro
#endif
