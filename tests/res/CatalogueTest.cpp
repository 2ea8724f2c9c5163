// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "res/Catalogue.h"

namespace tavro::res {
namespace {

// A .mo file as msgfmt lays it out: header, the two tables, the strings.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian) {
  std::string out;
  // Shifting out one byte at a time makes the result independent of the host's own byte order.
  auto word = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (bigEndian ? 24 - 8 * k : 8 * k));
  };
  const auto n = static_cast<std::uint32_t>(entries.size());
  // The strings begin after the header of seven words and two tables of eight bytes per entry:
  // with five entries at 28 + 80 = 108.
  std::uint32_t at = 28 + 16 * n;
  std::string strings;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ids, texts;
  for (const auto& [id, text] : entries) {
    // The length leaves out the closing NUL, but the NUL takes up room and so moves the next
    // offset.
    ids.push_back({std::uint32_t(id.size()), at + std::uint32_t(strings.size())});
    strings += id + '\0';
  }
  for (const auto& [id, text] : entries) {
    texts.push_back({std::uint32_t(text.size()), at + std::uint32_t(strings.size())});
    strings += text + '\0';
  }
  word(0x950412DE);
  word(0);
  word(n);
  word(28);
  // The table of translations follows the table of ids: with five entries at 28 + 40 = 68.
  word(28 + 8 * n);
  word(0);
  word(0);
  for (const auto& e : ids) word(e.first), word(e.second);
  for (const auto& e : texts) word(e.first), word(e.second);
  return out + strings;
}

TEST(Catalogue, ReadsEitherByteOrderAndLeavesTheHeaderAndPluralsOut) {
  const std::vector<std::pair<std::string, std::string>> entries{
      {"", "Content-Type: text/plain; charset=UTF-8\n"},
      {"成功", "Success"},
      {std::string("file\0files", 10), std::string("one file\0%d files", 17)},
      {"失败", "Failed"},
      {"未译", ""},
  };
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    Catalogue c;
    ASSERT_TRUE(ParseCatalogue(MoFile(entries, big), c));
    EXPECT_EQ(c, (Catalogue{{"file", "one file"}, {"失败", "Failed"}, {"成功", "Success"}}));
    SetTranslator(CatalogueTranslator(c));
    EXPECT_EQ(Tr("成功"), "Success");
    EXPECT_EQ(Tr("未译"), "未译");  // untranslated: the text itself
    // The translator is shared by the whole program, so it is reset before another test calls Tr.
    SetTranslator({});
  }
}

TEST(Catalogue, RefusesWhatIsNoCatalogue) {
  const std::string good = MoFile({{"成功", "Success"}}, false);
  std::string badMagic = good, farString = good, revision = good;
  badMagic[0] = 'x';
  // With one entry the translation's length is at 36 and its offset at 40. The low byte 0x7F makes
  // that offset at least 127, in a file of 59 bytes.
  farString[28 + 8 + 4] = '\x7F';  // the translation's offset past the end
  revision[6] = 2;                 // major revision 2
  // 27 bytes are one short of the header, and losing the last three bytes cuts into the final
  // text.
  for (const std::string& bytes : {std::string(), good.substr(0, 27), good.substr(0, good.size() - 3), badMagic,
                                   farString, revision}) {
    // Filled beforehand to show that a refusal also empties the catalogue.
    Catalogue c{{"stale", "entry"}};
    EXPECT_FALSE(ParseCatalogue(bytes, c));
    EXPECT_TRUE(c.empty());
  }
}

}  // namespace
}  // namespace tavro::res
