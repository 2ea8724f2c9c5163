// SPDX-License-Identifier: GPL-3.0-or-later
// Tones on Windows: the system's Beep, which blocks for the duration.
#include "platform/Tone.h"
#include "platform/tone/ToneSynth.h"
#include "platform/win/WinApi.h"

namespace tavro::platform {

void PlayTone(unsigned frequencyHz, unsigned durationMs) {
  const auto start = tone::ToneClock::now();
  // Beep accepts 37 to 32767 Hz; outside that, or when it fails (no
  // speaker), the tone is silent but keeps its length.
  if (frequencyHz >= 37 && frequencyHz <= 32767) Beep(frequencyHz, durationMs);
  tone::WaitUntilElapsed(start, durationMs);
}

}  // namespace tavro::platform
