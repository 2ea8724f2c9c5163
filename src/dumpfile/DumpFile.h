// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dump files: raw chip bytes, no header. Toolkit-free and portable; the
// desktop's load and save and the command-line tool share them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavro::dumpfile {

// Writes bytes to path so that the file either keeps its old contents or
// holds exactly bytes: a temporary file in the same folder, flushed, then
// renamed over the target. Empty result on success, else what went wrong.
//
// The rules of a shell redirection hold: an existing file the user could not
// open for writing is refused with the reason; a replaced file keeps its
// owner, group and mode where the user may set them (it is a new file: hard
// links to the old one keep the old bytes). A FIFO or a character device
// (/dev/stdout, /dev/fd/N among them) is written as a stream, not replaced.
// The temporary name stays within the file system's name limit; a temporary
// file of ours left beside the target by a process that has ended is removed.
// SIGINT, SIGTERM and SIGHUP arriving during the write remove the temporary
// file, leave the target as it was, and are raised again once it is done.
std::string WriteFileAtomic(const std::filesystem::path& path,
                            const std::vector<std::uint8_t>& bytes);

// Writes bytes to an open stream (standard output for "-"). Empty on success.
std::string WriteStream(std::FILE* stream, const std::vector<std::uint8_t>& bytes,
                        const std::string& name);

struct LoadedDump {
  std::vector<std::uint8_t> bytes;  // exactly capacity bytes, 0xFF beyond the file
  std::uintmax_t fileSize = 0;      // bytes in the file (at least capacity + 1 when
                                    // longer and not counted)
  bool longer = false;              // the file held more than capacity bytes
  bool sizeKnown = true;            // false for a longer stream, which is not read to its end
  std::string error;                // non-empty when the file could not be read
};

// path opened for reading its bytes; null with error set ("cannot open ...").
std::FILE* OpenForReading(const std::filesystem::path& path, std::string& error);

// The first capacity bytes of the file at path. A FIFO or character device
// is read as a stream, as is a pseudo-file that reports its size as 0.
LoadedDump LoadDump(const std::filesystem::path& path, std::size_t capacity);

// The first capacity bytes of an open stream (standard input for "-").
LoadedDump LoadDumpStream(std::FILE* stream, std::size_t capacity, const std::string& name);

namespace testing {
// Called once the temporary file is complete, before it is renamed over the
// target; tests deliver a signal there. Null to remove.
void SetBeforeRenameHook(std::function<void()> hook);
}  // namespace testing

}  // namespace tavro::dumpfile
