// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SharedFile.h"

#include <windows.h>

#include "platform/FileNames.h"

namespace tavro::platform {
namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return "cannot " + what + " '" + path + "' (error " + std::to_string(GetLastError()) + ")";
}

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

bool LockWhole(HANDLE h) {
  OVERLAPPED ov{};
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &ov) != 0;
}

void UnlockWhole(HANDLE h) {
  OVERLAPPED ov{};
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &ov);
}

bool WriteAll(HANDLE h, const std::string& text) {
  const char* data = text.data();
  std::size_t size = text.size();
  while (size > 0) {
    DWORD put = 0;
    if (!WriteFile(h, data, static_cast<DWORD>(size), &put, nullptr) || put == 0) return false;
    data += put;
    size -= put;
  }
  return true;
}

}  // namespace

AppendFile::~AppendFile() {
  if (m_file != -1) CloseHandle(AsHandle(m_file));
}

bool AppendFile::Open(const std::string& path, const std::string& header, std::string& error) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end;
  // GENERIC_READ for LockFileEx.
  const HANDLE h = CreateFileW(PathFromUtf8(path).wstring().c_str(), GENERIC_READ | FILE_APPEND_DATA | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = SystemError("open the log", path);
    return false;
  }
  if (!header.empty()) {
    const bool locked = LockWhole(h);
    LARGE_INTEGER size{};
    bool ok = locked && GetFileSizeEx(h, &size) != 0;
    if (ok && size.QuadPart == 0) ok = WriteAll(h, header);
    if (!ok) error = SystemError("write the log's header to", path);
    if (locked) UnlockWhole(h);
    if (!ok) {
      CloseHandle(h);
      return false;
    }
  }
  m_file = reinterpret_cast<std::intptr_t>(h);
  return true;
}

bool AppendFile::Append(const std::string& line) {
  if (m_file == -1) return false;
  DWORD put = 0;
  return WriteFile(AsHandle(m_file), line.data(), static_cast<DWORD>(line.size()), &put, nullptr) != 0 &&
         put == line.size();
}

bool UpdateLockedFile(const std::string& path, bool create,
                      const std::function<std::optional<std::string>(const std::string&)>& update,
                      std::string& error) {
  const HANDLE h = CreateFileW(PathFromUtf8(path).wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = SystemError("open", path);
    return false;
  }
  // A lock of its own handle: two threads of one process wait for each
  // other as two processes do.
  if (!LockWhole(h)) {
    error = SystemError("lock", path);
    CloseHandle(h);
    return false;
  }
  std::string contents;
  char buf[4096];
  bool ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
      error = SystemError("read", path);
      ok = false;
      break;
    }
    if (got == 0) break;
    contents.append(buf, got);
  }
  if (ok) {
    if (const std::optional<std::string> next = update(contents)) {
      LARGE_INTEGER zero{};
      ok = SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) != 0 && WriteAll(h, *next) && SetEndOfFile(h) != 0 &&
           FlushFileBuffers(h) != 0;
      if (!ok) error = SystemError("write", path);
    }
  }
  UnlockWhole(h);
  CloseHandle(h);
  return ok;
}

}  // namespace tavro::platform
