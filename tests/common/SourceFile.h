// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file of the source tree as text, for the tests that check documents and
// packaging files against the code's own tables. Empty when it is missing.

#include <fstream>
#include <sstream>
#include <string>

namespace tavro::test {

inline std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tavro::test
