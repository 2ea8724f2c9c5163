// SPDX-License-Identifier: GPL-3.0-or-later
// Builds without a sound library: the tone is silent but keeps its length,
// so callers that wait for a beep behave the same everywhere.
#if !defined(TAVRO_TONE_ALSA) && !defined(TAVRO_TONE_WIN)
#include "platform/Tone.h"
#include "platform/tone/ToneSynth.h"

namespace tavro::platform {

void PlayTone(unsigned frequencyHz, unsigned durationMs) {
  tone::WaitUntilElapsed(tone::ToneClock::now(), durationMs);
}

}  // namespace tavro::platform
#endif
