// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/RecentFiles.h"

#include <algorithm>

#include "res/Resources.h"

namespace tavro::view {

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
  m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), path), m_paths.end());
  m_paths.insert(m_paths.begin(), path);
  if (m_paths.size() > kMaxEntries) m_paths.resize(kMaxEntries);
}

std::optional<std::string> RecentFileList::PathForCommand(int command) const {
  if (command < res::ID_FILE_MRU_FIRST || command > res::ID_FILE_MRU_LAST) return std::nullopt;
  const auto index = static_cast<std::size_t>(command - res::ID_FILE_MRU_FIRST);
  if (index >= m_paths.size()) return std::nullopt;
  return m_paths[index];
}

}  // namespace tavro::view
