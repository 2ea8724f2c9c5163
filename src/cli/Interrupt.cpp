// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Interrupt.h"

#include "platform/StopSignals.h"

namespace tavro::cli {

// Forwards stop-signal handling to the platform layer; the one thing added is the notice text,
// static so that it outlives the call.
void InstallStopHandlers() {
  static constexpr char kNotice[] =
      "\ntavro-cli: stopping at the next block (press Ctrl+C again to end at once)\n";
  platform::InstallStopHandlers(kNotice);
}

int StopSignal() { return platform::StopSignal(); }

void StopHandlersDone() { platform::StopHandlersDone(); }

}  // namespace tavro::cli
