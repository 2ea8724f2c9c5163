// SPDX-License-Identifier: GPL-3.0-or-later
// "BinaryData" and text through the real X11 clipboard.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "platform/wx/WxClipboard.h"
#include "support/WxTestSupport.h"
#include "wx/WxTestUtil.h"

using namespace tavro::platform;
using namespace tavro::platform::wx;

using wxtest::RunServing;

// Checks WxClipboard from both sides: by setting and reading formats in this process, and by
// having xclip read or own the X11 selection from another one. SetContents offers a list of format
// and byte pairs, and GetData fetches one format back. All tests share the one system clipboard,
// so each puts its own contents there before judging what it reads. Text blocks carry a closing
// NUL inside this program, while other programs send and receive text without it.
TEST(WxClipboard, BinaryAndTextRoundTrip) {
  WxClipboard clip;
  const std::vector<std::uint8_t> bytes{0x00, 0xFF, 0x10, 0x00, 0x41};
  ASSERT_TRUE(clip.SetContents({{kFormatBinaryData, bytes}, {kFormatText, {'4', '1', ' ', 0}}}));
  EXPECT_TRUE(clip.IsAvailable(kFormatBinaryData));
  EXPECT_TRUE(clip.IsAvailable(kFormatText));

  std::vector<std::uint8_t> got;
  ASSERT_TRUE(clip.GetData(kFormatBinaryData, got));
  EXPECT_EQ(got, bytes);  // NULs inside survive
  ASSERT_TRUE(clip.GetData(kFormatText, got));
  EXPECT_EQ(got, (std::vector<std::uint8_t>{'4', '1', ' ', 0}));

  // Read back through wx itself, under the registered name.
  ASSERT_TRUE(wxTheClipboard->Open());
  wxCustomDataObject obj(wxDataFormat(wxS("BinaryData")));
  EXPECT_TRUE(wxTheClipboard->GetData(obj));
  wxTheClipboard->Close();
  // The data object holds its own copy, so its size can still be read after the clipboard is
  // closed.
  ASSERT_EQ(obj.GetSize(), bytes.size());
}

TEST(WxClipboard, TargetNameSeenByOtherPrograms) {
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip missing";
  WxClipboard clip;
  ASSERT_TRUE(clip.SetContents({{kFormatBinaryData, {1, 2, 3}}, {kFormatText, {'o', 'k', 0}}}));
  std::string targets;
  // On X11 the owner of the selection answers each request, so this process has to serve events
  // while xclip waits. The timeout ends xclip if no answer comes.
  ASSERT_TRUE(RunServing("timeout 8 xclip -o -t TARGETS -selection clipboard", targets));
  // The newline pins the end of the target name, so a longer name that begins the same way does
  // not match.
  EXPECT_NE(targets.find("BinaryData\n"), std::string::npos) << targets;
  std::string text;
  ASSERT_TRUE(RunServing("timeout 8 xclip -o -t UTF8_STRING -selection clipboard", text));
  // Three bytes were set but two arrive: the closing NUL is not handed to other programs.
  EXPECT_EQ(text, "ok");
  std::string raw;
  // od prints the raw bytes as hex without offsets, so 1, 2, 3 show up as "01 02 03".
  ASSERT_TRUE(RunServing("timeout 8 xclip -o -t BinaryData -selection clipboard | od -An -tx1", raw));
  EXPECT_NE(raw.find("01 02 03"), std::string::npos) << raw;
}

TEST(WxClipboard, TextOnlyAndEmptyCases) {
  WxClipboard clip;
  ASSERT_TRUE(clip.SetContents({{kFormatText, {'h', 'i', 0}}}));
  EXPECT_FALSE(clip.IsAvailable(kFormatBinaryData));
  std::vector<std::uint8_t> got;
  EXPECT_FALSE(clip.GetData(kFormatBinaryData, got));
  EXPECT_FALSE(clip.SetContents({}));  // nothing to offer
  EXPECT_FALSE(clip.GetData("unknown", got));
}

TEST(WxClipboard, BlocksAboveTheLimitAreRefusedBothWays) {
  WxClipboard small(1000);
  EXPECT_FALSE(small.SetContents({{kFormatBinaryData, std::vector<std::uint8_t>(2000, 7)}}));
  // Both objects use the same system clipboard, so the 2000 bytes set through this one are what
  // the other, limited to 1000, then refuses to read.
  WxClipboard big;
  ASSERT_TRUE(big.SetContents({{kFormatBinaryData, std::vector<std::uint8_t>(2000, 7)}}));
  std::vector<std::uint8_t> out{1, 2};
  EXPECT_FALSE(small.GetData(kFormatBinaryData, out));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2}));  // untouched
  EXPECT_TRUE(big.GetData(kFormatBinaryData, out));
  EXPECT_EQ(out.size(), 2000u);
}

TEST(WxClipboard, LargeBlockReachesAnotherProgram) {
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip missing";
  std::vector<std::uint8_t> block(std::size_t{4} << 20);
  // The bytes step by 7 modulo 256, so index 37 gives 259 - 256 = 3, and all 256 values occur
  // before the pattern repeats.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
  WxClipboard clip;
  ASSERT_TRUE(clip.SetContents({{kFormatBinaryData, block}}));
  std::string sum;
  ASSERT_TRUE(RunServing("timeout 12 xclip -o -t BinaryData -selection clipboard | cksum", sum));
  std::string expect;
  {
    const std::string path = std::string(TAVRO_TEST_TMP) + "/clip-large-" + std::to_string(getpid()) + ".bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
    // Reading from standard input keeps the file name out of cksum's output, so the line (checksum
    // and byte count) can equal the one from the pipe.
    FILE* p = popen(("cksum < " + path).c_str(), "r");
    char buf[128] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, p), nullptr);
    pclose(p);
    std::remove(path.c_str());
    expect = buf;
  }
  EXPECT_EQ(sum, expect);
}

TEST(WxClipboard, PasteFromAnotherProgram) {
  if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "xclip missing";
  WxClipboard clip;
  // xclip owns the clipboard until we take it back below (or its timeout).
  ASSERT_EQ(std::system("printf 'hello' | timeout 20 xclip -quiet -i -selection clipboard "
                        ">/dev/null 2>&1 &"),
            0);
  // The shell returns at once because xclip runs in the background, so wait until it has taken the
  // selection.
  ASSERT_TRUE(PumpUntil([&] { return clip.IsAvailable(kFormatText); }, 5000));
  EXPECT_FALSE(clip.IsAvailable(kFormatBinaryData));
  std::vector<std::uint8_t> got;
  ASSERT_TRUE(clip.GetData(kFormatText, got));
  // printf sends five bytes without a terminator; GetData adds the NUL for text.
  EXPECT_EQ(got, (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', 0}));

  ASSERT_EQ(std::system("printf '\\001\\000\\377' | timeout 20 xclip -quiet -i -selection clipboard "
                        "-t BinaryData >/dev/null 2>&1 &"),
            0);
  // The first xclip offered no BinaryData, so this format appearing shows that the second one now
  // owns the clipboard.
  ASSERT_TRUE(PumpUntil([&] { return clip.IsAvailable(kFormatBinaryData); }, 5000));
  ASSERT_TRUE(clip.GetData(kFormatBinaryData, got));
  // Binary data comes back as sent, with no NUL added.
  EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 0, 255}));
  // Taking the clipboard back ends the xclip still serving it.
  EXPECT_TRUE(clip.SetContents({{kFormatText, {'x', 0}}}));
}
