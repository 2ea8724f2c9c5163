// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/ConsoleWriter.h"

namespace tavro::platform::win {

namespace {

struct Route {
  HANDLE console = nullptr;  // where the text is shown
  HANDLE pipeRead = nullptr;
  HANDLE thread = nullptr;
  int saved[3] = {-1, -1, -1};  // the console's descriptors, by fd, for the exit
  bool routed[3] = {false, false, false};
  std::atomic<bool> busy{false};
};

Route g_route;

// The length of the prefix of bytes that ends on a whole UTF-8 sequence; the
// rest waits for the next read. A byte that cannot begin one counts as whole
// (it is shown as U+FFFD).
std::size_t WholePrefix(const std::string& bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return need > back ? n - back : n;
  }
  return n;
}

void Show(HANDLE console, const char* bytes, std::size_t n) {
  if (n == 0) return;
  const int wide = ::MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(n), nullptr, 0);
  if (wide <= 0) return;
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(n), text.data(), wide);
  const wchar_t* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    DWORD done = 0;
    const DWORD chunk = static_cast<DWORD>(left < 8192 ? left : 8192);
    if (!::WriteConsoleW(console, p, chunk, &done, nullptr) || done == 0) return;
    p += done;
    left -= done;
  }
}

DWORD WINAPI Pump(void*) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    // Only the end of the pipe stops the thread: a write of no bytes (the
    // C library makes some) reads as a success with nothing in it.
    if (!::ReadFile(g_route.pipeRead, buffer, sizeof buffer, &got, nullptr)) break;
    if (got == 0) continue;
    g_route.busy = true;
    pending.append(buffer, got);
    const std::size_t whole = WholePrefix(pending);
    Show(g_route.console, pending.data(), whole);
    pending.erase(0, whole);
    g_route.busy = false;
  }
  Show(g_route.console, pending.data(), pending.size());  // a cut sequence at the end
  return 0;
}

bool IsConsole(int fd, HANDLE& handle) {
  const intptr_t os = ::_get_osfhandle(fd);
  if (os == -1 || os == -2) return false;
  handle = reinterpret_cast<HANDLE>(os);
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

void Restore() {
  std::fflush(nullptr);
  // Giving each descriptor its console back closes the pipe's writing end;
  // the thread then reads to the end and stops.
  for (int fd = 1; fd <= 2; ++fd) {
    if (!g_route.routed[fd]) continue;
    ::_dup2(g_route.saved[fd], fd);
    ::_close(g_route.saved[fd]);
    g_route.routed[fd] = false;
  }
  if (g_route.thread != nullptr) {
    ::WaitForSingleObject(g_route.thread, 5000);
    ::CloseHandle(g_route.thread);
    g_route.thread = nullptr;
  }
}

}  // namespace

void RouteConsoleStreams() {
  static bool done = false;
  if (done) return;
  done = true;
  HANDLE out = nullptr, err = nullptr;
  const bool outConsole = IsConsole(1, out);
  const bool errConsole = IsConsole(2, err);
  if (!outConsole && !errConsole) return;
  HANDLE pipeWrite = nullptr;
  if (!::CreatePipe(&g_route.pipeRead, &pipeWrite, nullptr, 0)) return;
  const int writeFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(pipeWrite), _O_WRONLY | _O_TEXT);
  if (writeFd < 0) {
    ::CloseHandle(pipeWrite);
    ::CloseHandle(g_route.pipeRead);
    return;
  }
  g_route.console = outConsole ? out : err;
  g_route.thread = ::CreateThread(nullptr, 0, Pump, nullptr, 0, nullptr);
  if (g_route.thread == nullptr) {
    ::_close(writeFd);
    ::CloseHandle(g_route.pipeRead);
    return;
  }
  for (int fd = 1; fd <= 2; ++fd) {
    if (!(fd == 1 ? outConsole : errConsole)) continue;
    g_route.saved[fd] = ::_dup(fd);
    if (g_route.saved[fd] < 0 || ::_dup2(writeFd, fd) != 0) continue;
    g_route.routed[fd] = true;
  }
  ::_close(writeFd);
  // stdout is now buffered as into a pipe: the tool flushes it where its
  // lines must show at once (FlushResults); stderr stays unbuffered.
  std::atexit(Restore);
}

HANDLE RoutedConsole(int fd) {
  if (fd < 1 || fd > 2 || !g_route.routed[fd]) return nullptr;
  HANDLE handle = nullptr;
  return IsConsole(g_route.saved[fd], handle) ? handle : nullptr;
}

void DrainConsole() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (g_route.thread == nullptr) return;
  // Settled when the pipe is empty and the thread idle, seen twice a
  // millisecond apart; bounded, so a stuck console cannot hang the tool.
  int quiet = 0;
  for (int i = 0; i < 2000 && quiet < 2; ++i) {
    DWORD avail = 0;
    if (!::PeekNamedPipe(g_route.pipeRead, nullptr, 0, nullptr, &avail, nullptr)) return;
    quiet = avail == 0 && !g_route.busy ? quiet + 1 : 0;
    ::Sleep(1);
  }
}

}  // namespace tavro::platform::win
