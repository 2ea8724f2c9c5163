// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceLock.h"

namespace tavro::platform {

// Ends a held lock with its object, through the platform's own Release().
InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Held() const { return m_lock != kNone; }

}  // namespace tavro::platform
