// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tone/ToneSynth.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace tavro::platform::tone {

std::vector<std::int16_t> SynthesizeTone(unsigned frequencyHz, unsigned durationMs,
                                         unsigned sampleRate, double amplitude,
                                         unsigned fadeMs) {
  const std::size_t count =
      static_cast<std::size_t>(static_cast<std::uint64_t>(durationMs) * sampleRate / 1000);
  std::vector<std::int16_t> samples(count, 0);
  if (frequencyHz == 0 || sampleRate == 0 || 2ull * frequencyHz >= sampleRate) return samples;

  amplitude = std::clamp(amplitude, 0.0, 1.0);
  const double peak = amplitude * 32767.0;
  // The fade never takes more than half the tone on each side.
  std::size_t fade = static_cast<std::size_t>(static_cast<std::uint64_t>(fadeMs) * sampleRate / 1000);
  fade = std::min(fade, count / 2);
  const double step = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
  for (std::size_t i = 0; i < count; ++i) {
    double gain = 1.0;
    if (fade > 0) {
      if (i < fade) gain = static_cast<double>(i) / fade;
      else if (count - 1 - i < fade) gain = static_cast<double>(count - 1 - i) / fade;
    }
    // Raised-cosine ramp: smoother than a straight line at its ends.
    gain = 0.5 - 0.5 * std::cos(std::numbers::pi * gain);
    const double v = std::round(peak * gain * std::sin(step * static_cast<double>(i)));
    samples[i] = static_cast<std::int16_t>(std::clamp(v, -32767.0, 32767.0));
  }
  return samples;
}

void WaitUntilElapsed(ToneClock::time_point start, unsigned durationMs) {
  const auto until = start + std::chrono::milliseconds(durationMs);
  // A single sleep can end a little early where the system's timer is
  // coarser than this clock (Windows, Wine): sleep again for what is left.
  for (auto now = ToneClock::now(); now < until; now = ToneClock::now())
    std::this_thread::sleep_for(until - now);
}

}  // namespace tavro::platform::tone
