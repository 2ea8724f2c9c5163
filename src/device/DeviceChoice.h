// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which programmer this process uses when several are plugged in, and
// holding it for a whole run so no other process's transfers come between
// this one's check and its operation.

#include <string>
#include <vector>

#include "device/HidDevice.h"

namespace tavro::device {

// The interface path (as the enumeration names it) the find loop is limited
// to; empty: the first programmer found.
void ChooseDevicePath(const std::string& path);
std::string ChosenDevicePath();

// The process's backend with the chosen path: what an operation takes when
// it starts, unless its front end names another programmer.
ProgrammerLink ChosenProgrammer();

// The programmer's interface paths, in the enumeration's order: what the
// numbers of `tavro-cli list` count.
std::vector<std::string> ProgrammerPaths();

// Opens the programmer and keeps it open until Release or destruction; its
// lock is then this process's for every further open. result says Ok, Busy
// (path names the busy interface) or NotFound.
class ProgrammerHold {
 public:
  ProgrammerHold() = default;
  ~ProgrammerHold() { Release(); }
  ProgrammerHold(const ProgrammerHold&) = delete;
  ProgrammerHold& operator=(const ProgrammerHold&) = delete;

  DeviceResult Acquire();
  void Release();
  const std::string& BusyPath() const { return m_busyPath; }

 private:
  DeviceHandle m_handle = INVALID_DEVICE_HANDLE;
  std::string m_busyPath;
};

}  // namespace tavro::device
