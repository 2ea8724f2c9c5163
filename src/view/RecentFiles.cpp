// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/RecentFiles.h"

#include <algorithm>

#include "platform/Utf8.h"
#include "res/Resources.h"

namespace tavro::view {

// The cap is tested after the skip, so an empty or repeated entry never uses up one of the places:
// "a", "", "a", "b" becomes "a", "b". Where a path occurs twice, its first position counts.
void RecentFileList::Assign(const std::vector<std::string>& paths) {
  m_paths.clear();
  for (const auto& p : paths) {
    if (p.empty() || std::find(m_paths.begin(), m_paths.end(), p) != m_paths.end()) continue;
    if (m_paths.size() == kMaxEntries) break;
    m_paths.push_back(p);
  }
}

void RecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  // Taking the path out first makes a repeated add a move: with a, b, c, d, adding c gives c, a,
  // b, d, while adding e gives e, a, b, c.
  m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
  m_paths.insert(m_paths.begin(), path);
  if (m_paths.size() > kMaxEntries) m_paths.resize(kMaxEntries);
}

// Returns a copy, so a caller can add the path again, which reorders the list, and still use it.
std::optional<std::string> RecentFileList::PathForCommand(int command) const {
  if (command < res::ID_FILE_MRU_FIRST || command > res::ID_FILE_MRU_LAST) return std::nullopt;
  const auto index = static_cast<std::size_t>(command - res::ID_FILE_MRU_FIRST);
  // The command range has one number more than the list has places, so 57620 gives index 4 and
  // ends here even with a full list.
  if (index >= m_paths.size()) return std::nullopt;
  return m_paths[index];
}

namespace {
constexpr std::string_view kBytesPrefix = "bytes:";

// A control character: a line end splits the profile's line, and the
// others are not text a person edits.
bool IsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// Whether the path, written as it is, reads back as itself: the profile
// drops the blanks that begin a value.
bool KeptAsIs(const std::string& path) {
  // Needs a path that is not empty, because front() is read; RecentPathToProfile tests that first.
  // A path that itself begins with the prefix must be encoded too, or reading it back would decode
  // it.
  return platform::IsValidUtf8(path) && path.rfind(kBytesPrefix, 0) != 0 && path.front() != ' ' &&
         path.front() != '\t' && std::none_of(path.begin(), path.end(), IsControl);
}
}  // namespace

std::string RecentPathToProfile(const std::string& path) {
  // A path with a leading blank gets the prefix in front, so " a" becomes "bytes: a" and the blank
  // no longer begins the value.
  if (path.empty() || KeptAsIs(path)) return path;
  static const char* hex = "0123456789ABCDEF";
  std::string out(kBytesPrefix);
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t n = platform::Utf8SequenceAt(path, i);
    // "%" is escaped so that a name holding "%41" is stored as "%2541" and does not come back as
    // "A".
    if (n == 0 || path[i] == '%' || IsControl(path[i])) {
      // Unsigned, because a byte such as 0xE9 could be negative as a char and the shift would then
      // index outside the digits. It gives 14 and 9, written "%E9".
      const auto b = static_cast<unsigned char>(path[i]);
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
      ++i;
    } else {
      out.append(path, i, n);
      i += n;
    }
  }
  return out;
}

std::string RecentPathFromProfile(const std::string& value) {
  if (value.rfind(kBytesPrefix, 0) != 0) return value;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = kBytesPrefix.size(); i < value.size(); ++i) {
    // Both digits must be there, otherwise the "%" is taken as an ordinary character: "%0A" gives
    // 0 * 16 + 10, a line feed, while "%4" at the end stays as it is.
    if (value[i] == '%' && i + 2 < value.size() && digit(value[i + 1]) >= 0 && digit(value[i + 2]) >= 0) {
      out += static_cast<char>(digit(value[i + 1]) * 16 + digit(value[i + 2]));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

}  // namespace tavro::view
