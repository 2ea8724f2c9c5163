// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One operation per programmer between processes: an exclusive advisory
// lock per device path (flock on a descriptor of the node on POSIX, a named
// object per path on Windows; DeviceLockPosix.cpp, DeviceLockWin.cpp). Inside one process the lock is shared: every
// holder of the same path gets the same token, and the lock is released
// with the last one, so one program's own handles never refuse each other.

#include <memory>
#include <string>

namespace tavro::platform {

enum class LockResult {
  Acquired,  // this process holds the lock now (newly or already)
  Busy,      // another process holds it
  Failed,    // the path could not be opened to lock it
};

struct DeviceLockGrant {
  LockResult result = LockResult::Failed;
  bool fresh = false;              // the lock was not held in this process before
  std::shared_ptr<void> token;     // held while the lock is wanted
};

// The path is opened, never created: Failed when it does not exist (on
// Windows the named object needs no file).
DeviceLockGrant AcquireDeviceLock(const std::string& path);

// The same for a file that may not exist yet (the simulated programmer's
// chip file): the lock is held by the path's name too (a name in the
// abstract socket namespace on Linux, the named object on Windows), so a
// process that would make the file meanwhile is refused as well.
DeviceLockGrant AcquireFileLock(const std::string& path);

}  // namespace tavro::platform
