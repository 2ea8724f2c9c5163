// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recent-file list: at most four full paths, most recent first. A path
// added again moves to the top; a fifth pushes out the oldest. The commands
// 57616 to 57620 address positions 0 to 4; only the filled ones are valid.
#include <optional>
#include <string>
#include <vector>

namespace tavro::view {

class RecentFileList {
 public:
  static constexpr std::size_t kMaxEntries = 4;

  // Replaces the list (from the profile): empty entries and duplicates are
  // dropped, at most kMaxEntries kept, in the given order.
  void Assign(const std::vector<std::string>& paths);
  void Add(const std::string& path);
  const std::vector<std::string>& Paths() const { return m_paths; }

  // The path that a recent-file command stands for, when it stands for one.
  std::optional<std::string> PathForCommand(int command) const;

 private:
  std::vector<std::string> m_paths;
};

// A recent path as a profile value and back. The profile is UTF-8 text, one
// value a line, read as written but for the blanks before it; a path that
// is not UTF-8 (Linux names are bytes), holds a control character (a line
// end) or begins with a blank is kept byte for byte as "bytes:" and the path
// with each byte outside a UTF-8 sequence, each control character and "%"
// written as %XX. Every other path is its own value.
std::string RecentPathToProfile(const std::string& path);
std::string RecentPathFromProfile(const std::string& value);

}  // namespace tavro::view
