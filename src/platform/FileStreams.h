// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files that take bytes as a stream rather than being replaced: pipes,
// devices and the names of open descriptors (/dev/stdout, /dev/fd/N); and
// the binary form of a standard stream (FileStreamsPosix.cpp,
// FileStreamsWin.cpp, where none of these names exist).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace tavro::platform {

// The descriptor a /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N
// name stands for, or -1. Written through it, the bytes go where the shell
// sent them, at its offset (an append stays an append).
int DescriptorOfName(const std::filesystem::path& path);

// Writes all of bytes to the open descriptor fd. 0, or the errno value of
// the failure (EIO when the system took nothing).
int WriteAllTo(int fd, const std::vector<std::uint8_t>& bytes);

// Whether a file of this status takes its bytes as they come (a FIFO, a
// character device), so it is written, not replaced.
bool IsStreamFile(const std::filesystem::file_status& status);

// Opens such a file at path for writing, writes all of bytes and closes it.
// 0, or the errno value of the step that failed.
int WriteToStreamFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// std::fopen for a path as the system names files (wide on Windows).
std::FILE* OpenPath(const std::filesystem::path& path, const char* mode);

// Bytes pass through stream unchanged (no line-end translation).
void UseBinaryMode(std::FILE* stream);

}  // namespace tavro::platform
