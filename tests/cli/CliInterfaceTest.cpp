// SPDX-License-Identifier: GPL-3.0-or-later
// tavro-cli's commands and options live in one table (cli/Interface.h).
// What scripts and people read about them elsewhere — --help, the bash
// completion, the man page — is checked against it here, both ways.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/Interface.h"

namespace {

using tavro::cli::kCommands;
using tavro::cli::kOptions;

// A file that cannot be opened gives an empty string and no error here; the tests notice it
// because their checks fail on empty text.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the built tool and collects its standard output only. If it cannot be started the result is
// empty, which the caller asserts against.
std::string HelpText() {
  std::string out;
  if (FILE* p = popen((std::string("'") + TAVRO_CLI_PATH + "' --help").c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// A set, so the order of the words and repeated words do not count in the comparisons.
std::set<std::string> Words(const std::string& list) {
  std::set<std::string> words;
  std::istringstream in(list);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

std::set<std::string> TableCommands() {
  std::set<std::string> s;
  for (const auto& c : kCommands) s.emplace(c.name);
  return s;
}

// With valuesOnly the set is limited to the options that take a value, for the list the completion
// steps over.
std::set<std::string> TableOptions(bool valuesOnly = false) {
  std::set<std::string> s;
  for (const auto& o : kOptions)
    if (!valuesOnly || o.takesValue) s.emplace(o.name);
  return s;
}

// The completion's word list that follows `compgen -W "` and begins with first.
std::string CompletionList(const std::string& text, const std::string& first) {
  // The first word is part of the search, which tells the command list from the option list.
  // Reordering a list in the completion script so that another word leads makes this find nothing.
  const std::string key = "compgen -W \"" + first;
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return {};
  // Steps over the fixed part of the key only, so the first word stays in the returned list.
  const std::size_t from = at + std::string("compgen -W \"").size();
  return text.substr(from, text.find('"', from) - from);
}

TEST(CliInterface, HelpNamesEveryCommandAndOptionAndNoOther) {
  const std::string help = HelpText();
  ASSERT_FALSE(help.empty());
  for (const auto& c : kCommands)
    EXPECT_TRUE(std::regex_search(help, std::regex("\n  " + std::string(c.name) + "\\b")))
        << "--help does not list the command " << c.name;
  // A short name must stand between separators, since "-v" alone would also be found inside
  // "--verify".
  for (const auto& o : kOptions) {
    EXPECT_NE(help.find(o.name), std::string::npos) << "--help does not name " << o.name;
    if (!o.shortName.empty())
      EXPECT_TRUE(std::regex_search(help, std::regex("[ ,(]" + std::string(o.shortName) + "[ ,)\n]")))
          << "--help does not name " << o.shortName;
  }
  // The other direction: each long option that the help mentions, even in running text, must be in
  // the table. Group 2 leaves out the character before the dashes.
  const std::set<std::string> table = TableOptions();
  const std::regex option(R"((^|[\s\[|(])(--[a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(table.count((*it)[2].str())) << "--help names " << (*it)[2].str() << ", which is not in the table";
}

TEST(CliInterface, CompletionOffersExactlyTheTable) {
  const std::string text = ReadSource("packaging/completion/tavro-cli");
  EXPECT_EQ(Words(CompletionList(text, "identify")), TableCommands());
  std::set<std::string> offered;
  // The bare "--" is no option, and a trailing "=" only marks that a value follows, so both are
  // dropped before comparing.
  for (std::string w : Words(CompletionList(text, "--simulate"))) {
    if (w == "--") continue;
    if (!w.empty() && w.back() == '=') w.pop_back();
    offered.insert(w);
  }
  EXPECT_EQ(offered, TableOptions());
  // The options whose value the completion steps over.
  const std::smatch m = [&] {
    std::smatch r;
    // Finds the first case label made of two or more long options, such as "--a|--b)" at the start
    // of a line. Another label of that shape placed earlier in the script would be taken instead.
    std::regex_search(text, r, std::regex(R"(\n\s*(--[a-z-]+(?:\|--[a-z-]+)+)\))"));
    return r;
  }();
  ASSERT_FALSE(m.empty()) << "no list of options with values";
  std::set<std::string> withValues;
  std::istringstream in(m[1].str());
  for (std::string w; std::getline(in, w, '|');) withValues.insert(w);
  EXPECT_EQ(withValues, TableOptions(true));
}

TEST(CliInterface, ManPageDocumentsEveryCommandAndOption) {
  const std::string man = ReadSource("packaging/man/tavro-cli.1");
  ASSERT_FALSE(man.empty());
  // In roff source a literal hyphen is written "\-", so "--json" has to be looked for as
  // "\-\-json".
  auto roff = [](std::string_view s) {
    std::string r;
    for (char c : s) r += c == '-' ? std::string("\\-") : std::string(1, c);
    return r;
  };
  // A command needs an entry line of its own in bold, not just a mention in the text.
  for (const auto& c : kCommands)
    EXPECT_NE(man.find("\n.B " + std::string(c.name) + "\n"), std::string::npos)
        << "the man page has no entry for " << c.name;
  for (const auto& o : kOptions) {
    EXPECT_NE(man.find(roff(o.name)), std::string::npos) << "the man page does not name " << o.name;
    if (!o.shortName.empty())
      EXPECT_NE(man.find(roff(o.shortName)), std::string::npos) << "the man page does not name " << o.shortName;
  }
}

}  // namespace
