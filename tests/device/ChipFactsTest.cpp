// SPDX-License-Identifier: GPL-3.0-or-later
// The chip table is the one list of chip types. The texts outside the code
// that must name them (completion, man pages, metainfo, README, package
// descriptions) are checked against it here, so a row added or removed
// fails this test until every one of them says the same.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/SourceFile.h"
#include "device/ChipTable.h"

namespace {

using tavro::device::ChipTable;

std::set<std::string> TableNames() {
  std::set<std::string> names;
  for (const auto& chip : ChipTable) names.emplace(chip.name);
  return names;
}

struct FactsCase {
  const char* file;
  bool listsEveryType;  // the file must hold at least one list of all types
};

void PrintTo(const FactsCase& c, std::ostream* os) { *os << c.file; }

class ChipFacts : public ::testing::TestWithParam<FactsCase> {};

// Every chip name the file mentions is a row, every list of names names
// every row, every "A to B" (or "A ... B", "A … B") range runs from the
// first row to the last, and a "seven chip types" count matches.
TEST_P(ChipFacts, AgreeWithTheChipTable) {
  const FactsCase& c = GetParam();
  const std::string text = tavro::test::ReadSourceFile(c.file);
  ASSERT_FALSE(text.empty()) << c.file;
  const std::set<std::string> table = TableNames();

  // Names in order, with where they stand, to find enumerations: three or
  // more names with nothing but separators between them ("24C02, 24C04 and",
  // ".BR 24C02 ,", a completion word list) must name every row.
  struct Mention {
    std::string name;
    std::size_t begin, end;
  };
  std::vector<Mention> mentions;
  // Upper case only: a lower-case name is something typed ("--chip 24c1").
  const std::regex name(R"(\b24C\d+\b)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator();
       ++it) {
    const std::string found = it->str();
    EXPECT_TRUE(table.count(found)) << c.file << " names " << found << ", which is not in the chip table";
    mentions.push_back({found, std::size_t(it->position()), std::size_t(it->position() + it->length())});
  }
  const std::regex separator(R"(^(?:[\s,|"'`*()\\.]|and|or|BR|IR|B|I)*$)");
  std::size_t enumerations = 0;
  for (std::size_t i = 0; i < mentions.size();) {
    std::size_t j = i + 1;
    while (j < mentions.size() &&
           std::regex_match(text.substr(mentions[j - 1].end, mentions[j].begin - mentions[j - 1].end),
                            separator))
      ++j;
    if (j - i >= 3) {
      std::set<std::string> listed;
      for (std::size_t k = i; k < j; ++k) listed.insert(mentions[k].name);
      EXPECT_EQ(listed, table) << c.file << ": a list of chip types at byte " << mentions[i].begin;
      ++enumerations;
    }
    i = j;
  }
  if (c.listsEveryType) EXPECT_GT(enumerations, 0u) << c.file << " lists no chip types";

  const std::regex range(R"((24C\d+)`?\s*(?:to|\.\.\.|…)\s*`?(24C\d+))");
  const std::string first(ChipTable.front().name), last(ChipTable.back().name);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), range); it != std::sregex_iterator();
       ++it) {
    EXPECT_EQ((*it)[1].str(), first) << c.file << ": " << it->str();
    EXPECT_EQ((*it)[2].str(), last) << c.file << ": " << it->str();
  }

  static const char* const kWords[] = {"zero", "one", "two",   "three", "four",   "five", "six",
                                       "seven", "eight", "nine", "ten",  "eleven", "twelve"};
  const std::regex count(R"(\b([a-z]+) chip types\b)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), count); it != std::sregex_iterator();
       ++it) {
    const std::string word = (*it)[1].str();
    for (std::size_t n = 0; n < std::size(kWords); ++n)
      if (word == kWords[n]) EXPECT_EQ(n, ChipTable.size()) << c.file << ": " << it->str();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChipFacts,
    ::testing::Values(FactsCase{"packaging/completion/tavro-cli", true},
                      FactsCase{"packaging/man/tavro-cli.1", true},
                      FactsCase{"packaging/man/tavro.1", true},
                      FactsCase{"packaging/io.github.tavro.tavro.metainfo.xml", false},
                      FactsCase{"packaging/tavro.desktop", false},
                      FactsCase{"cmake/Packaging.cmake", false},
                      FactsCase{"README.md", false},
                      FactsCase{"packaging/man/tavro-virtual-programmer.1", true},
                      FactsCase{"src/vprog/Main.cpp", false}),  // its --help
    [](const auto& info) {
      std::string n = info.param.file;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
