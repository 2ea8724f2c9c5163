// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <system_error>

#include "platform/FileReplace.h"
#include "platform/win/WinApi.h"

namespace tavro::platform {

unsigned long OwnProcessId() { return ::GetCurrentProcessId(); }

bool ProcessRunning(unsigned long pid) {
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return running;
}

std::size_t FileNameLimit(const std::filesystem::path&) {
  return 255;  // UTF-16 units; bytes of UTF-8 are never fewer
}

int WriteAccessError(const std::filesystem::path& path) {
  const DWORD attr = ::GetFileAttributesW(path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY) ? EACCES : 0;
}

std::FILE* OpenNewFile(const std::filesystem::path& path) { return ::_wfopen(path.c_str(), L"wb"); }

// Windows keeps no owner or group here; the mode is the read-only flag.
void CopyOwnerAndMode(std::FILE*, const std::filesystem::path& path, const std::filesystem::path& like) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(like, ec);
  if (!ec) std::filesystem::permissions(path, st.permissions(), ec);
}

// The rename is done with MOVEFILE_WRITE_THROUGH, which puts the bytes on the
// disk first.
bool FlushToDisk(std::FILE* f) { return std::fflush(f) == 0; }

std::string RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return " (error " + std::to_string(::GetLastError()) + ")";
  return {};
}

}  // namespace tavro::platform
