// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What DeviceLock.cpp asks of the system (DeviceLockPosix.cpp,
// DeviceLockWin.cpp); nothing else includes this.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/DeviceLock.h"

namespace tavro::platform::detail {

// FNV-1a of a full path, for lock names (which may not hold every character
// of a path and are limited in length). caseFold folds ASCII letters and
// takes '/' for '\\', as Windows paths compare.
std::uint64_t LockNameHash(std::string_view fullPath, bool caseFold);

// The system's lock of the node at path (fullPath: its full form); a null
// token when result is Busy or Failed.
std::shared_ptr<void> LockNode(const std::string& path, const std::string& fullPath, LockResult& result);

// The system's lock by the path's name, which needs no file there; an
// existing file is locked as LockNode does as well.
std::shared_ptr<void> LockName(const std::string& path, const std::string& fullPath, LockResult& result);

}  // namespace tavro::platform::detail
