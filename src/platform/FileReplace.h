// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's part of replacing a file whole: a new file beside the target,
// given the target's rights, flushed to the disk, then renamed over it in one
// step (FileReplacePosix.cpp, FileReplaceWin.cpp). Failures come back as
// errno values (the rename's in words), for the caller's own message.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace tavro::platform {

// This process's id, which a temporary file's name carries.
unsigned long OwnProcessId();

// Whether a process with this id runs (one the user may not look at counts
// as running): a temporary file whose writer has ended is stale.
bool ProcessRunning(unsigned long pid);

// The longest file name, in bytes of UTF-8, that folder's file system takes.
std::size_t FileNameLimit(const std::filesystem::path& folder);

// 0 when the user may open the file at path for writing (or it is missing),
// else the errno value a shell redirection would fail with.
int WriteAccessError(const std::filesystem::path& path);

// A new file at path, open for writing bytes; on POSIX systems never a file
// (or a link) that is there already. Null with errno set.
std::FILE* OpenNewFile(const std::filesystem::path& path);

// Gives the new file f, open at path, the owner, group and mode of the file
// like, as far as the user may set them (only root may give a file away; a
// group the user is in may be kept). Done before the rename, so the target
// never shows other rights. Failing, f keeps the user's own new-file rights.
void CopyOwnerAndMode(std::FILE* f, const std::filesystem::path& path, const std::filesystem::path& like);

// Flushes f's buffered bytes and has the system put them on the disk before
// the rename makes them the target's. False with errno set.
bool FlushToDisk(std::FILE* f);

// Renames from over to in one step: a reader sees the old file or the new
// one whole. Empty on success, else the reason, worded to follow the
// target's name in a message.
std::string RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tavro::platform
