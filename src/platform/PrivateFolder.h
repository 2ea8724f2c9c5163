// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder that only this user can write, for files another local user must
// neither plant nor read (the test channel's commands and its state, which
// holds the whole image). On POSIX systems the folder is held open from the
// check on, so a folder put in its place afterwards is never the one used,
// and every file in it is reached through that handle. On Windows it is
// the named folder (its access list is the user's business there).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::platform {

class PrivateFolder {
 public:
  // Opens path, making it (for the user alone) when missing. Refused, with
  // the reason in error, when it is no folder, belongs to another user or
  // its group or anyone else may write in it.
  static std::unique_ptr<PrivateFolder> Open(const std::string& path, std::string& error);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& Path() const { return m_path; }

  // The content of the regular file name, at most limit bytes; nullopt when
  // there is none (or it is no regular file, or cannot be read).
  std::optional<std::string> Read(const std::string& name, std::size_t limit) const;
  void Remove(const std::string& name) const;
  // Replaces name whole: the text goes into a new file name.tmp that only
  // the user may read (made afresh, never through a link left there), which
  // is then renamed into place. False, with the reason in error, on failure.
  bool WriteWhole(const std::string& name, std::string_view text, std::string& error) const;

 private:
  PrivateFolder(std::string path, int handle) : m_path(std::move(path)), m_handle(handle) {}
  std::string m_path;
  int m_handle = -1;  // the folder's descriptor (POSIX)
};

}  // namespace tavro::platform
