// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/FileStreams.h"

namespace tavro::platform {

// No such names, and pipes and devices are not written by name here.
int DescriptorOfName(const std::filesystem::path&) { return -1; }

int WriteAllTo(int, const std::vector<std::uint8_t>&) { return EBADF; }

bool IsStreamFile(const std::filesystem::file_status&) { return false; }

int WriteToStreamFile(const std::filesystem::path&, const std::vector<std::uint8_t>&) { return EBADF; }

std::FILE* OpenPath(const std::filesystem::path& path, const char* mode) {
  const std::wstring wideMode(mode, mode + std::strlen(mode));
  return ::_wfopen(path.c_str(), wideMode.c_str());
}

void UseBinaryMode(std::FILE* stream) { ::_setmode(::_fileno(stream), _O_BINARY); }

}  // namespace tavro::platform
