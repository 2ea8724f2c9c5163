// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TemporaryFileGuard.h"

namespace tavro::platform {

// A console's Ctrl+C reaches the CLI's own stop handler (StopSignalsWin.cpp),
// which lets the write finish; nothing to guard here.
TemporaryFileGuard::TemporaryFileGuard(const std::filesystem::path&) {}

bool TemporaryFileGuard::Caught() const { return false; }

void TemporaryFileGuard::Release() {}

}  // namespace tavro::platform
