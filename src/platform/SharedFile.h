// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files that several processes (and threads) share on a production line:
// a log that every one appends whole lines to, and a counter that hands out
// each number once (SharedFilePosix.cpp, SharedFileWin.cpp).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavro::platform {

// A file opened for appending: every line goes out in one write at the end
// of the file (O_APPEND; FILE_APPEND_DATA on Windows), so lines of several
// writers never mix and a process killed mid-run leaves no torn line.
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens (creates) path. A file that is empty gets header first (when not
  // empty), under a lock, so two processes starting a file write it once.
  bool Open(const std::string& path, const std::string& header, std::string& error);
  // One line, its end included; false when the system took less than all.
  bool Append(const std::string& line);
  bool IsOpen() const { return m_file != -1; }

 private:
  std::intptr_t m_file = -1;
};

// Opens path (creating it when create), locks it exclusively against every
// other opener (waiting for the lock), gives update its contents and, when
// update returns a text, puts that in their place and flushes it to the
// disk before the lock is released. False with a message when the file
// cannot be opened, read or written.
bool UpdateLockedFile(const std::string& path, bool create,
                      const std::function<std::optional<std::string>(const std::string&)>& update,
                      std::string& error);

}  // namespace tavro::platform
