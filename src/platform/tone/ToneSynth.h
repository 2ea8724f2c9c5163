// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sample generation for the tones: a sine of the asked frequency and length
// with a short fade at both ends, so the speaker does not click. Kept apart
// from the sound backends so the samples can be checked without a device.
#include <chrono>
#include <cstdint>
#include <vector>

namespace tavro::platform::tone {

inline constexpr unsigned kSampleRate = 48000;
inline constexpr unsigned kFadeMs = 5;
// Peak level as a fraction of full scale; leaves headroom, never clips.
inline constexpr double kAmplitude = 0.5;

// Mono signed 16-bit samples, durationMs * sampleRate / 1000 of them.
// A frequency of 0 or at or above half the sample rate gives silence of the
// same length (nothing sensible can be played, but the caller still waits).
std::vector<std::int16_t> SynthesizeTone(unsigned frequencyHz, unsigned durationMs,
                                         unsigned sampleRate = kSampleRate,
                                         double amplitude = kAmplitude,
                                         unsigned fadeMs = kFadeMs);

// Sleeps until durationMs have passed since start: the backends keep the
// blocking length even when the device is missing or gives up early.
using ToneClock = std::chrono::steady_clock;
void WaitUntilElapsed(ToneClock::time_point start, unsigned durationMs);

}  // namespace tavro::platform::tone
