// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/Tone.h"
#include "platform/tone/ToneSynth.h"

using namespace tavro::platform::tone;

using tavro::platform::tone::SynthesizeTone;

namespace {

// Sign changes from negative to non-negative: one per period.
int UpwardCrossings(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from + 1; i < to; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++n;
  return n;
}

int PeakOf(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{s[i]}));
  return peak;
}

}  // namespace

TEST(ToneSynth, FrequencyAndLengthOfTheProgramsTones) {
  struct Case { unsigned hz, ms; };
  for (Case c : {Case{800, 50}, Case{1200, 70}, Case{1400, 70}}) {
    SCOPED_TRACE(c.hz);
    auto s = tavro::platform::tone::SynthesizeTone(c.hz, c.ms);
    ASSERT_EQ(s.size(), c.ms * 48u);  // 48 samples per millisecond
    // Count whole periods over the full tone; the fade keeps the sign
    // changes, it only lowers the level.
    const double periods = c.hz * c.ms / 1000.0;
    EXPECT_NEAR(UpwardCrossings(s, 0, s.size()), periods, 1.0);
  }
}

TEST(ToneSynth, FadesInAndOutAndNeverClips) {
  auto s = tavro::platform::tone::SynthesizeTone(1000, 100);
  const std::size_t fade = 5 * 48;
  EXPECT_EQ(s.front(), 0);
  EXPECT_LE(std::abs(int{s.back()}), 2);
  // The first and last millisecond are much quieter than the middle.
  const int middle = PeakOf(s, fade, s.size() - fade);
  EXPECT_NEAR(middle, 0.5 * 32767, 40);
  EXPECT_LT(PeakOf(s, 0, 48), middle / 4);
  EXPECT_LT(PeakOf(s, s.size() - 48, s.size()), middle / 4);
  // Level rises without jumps: no step larger than a full-level sine's.
  for (std::size_t i = 1; i < s.size(); ++i)
    ASSERT_LE(std::abs(s[i] - s[i - 1]), 2200) << i;
  // Full scale asked for: still inside the 16-bit range.
  auto loud = tavro::platform::tone::SynthesizeTone(1000, 20, 48000, 1.0);
  EXPECT_LE(PeakOf(loud, 0, loud.size()), 32767);
  EXPECT_GE(PeakOf(loud, 0, loud.size()), 32700);
}

TEST(ToneSynth, UnplayableFrequenciesGiveSilenceOfTheSameLength) {
  for (unsigned hz : {0u, 24000u, 30000u}) {
    auto s = tavro::platform::tone::SynthesizeTone(hz, 10);
    ASSERT_EQ(s.size(), 480u);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](auto v) { return v == 0; }));
  }
  EXPECT_TRUE(tavro::platform::tone::SynthesizeTone(800, 0).empty());
}

TEST(ToneSynth, ShortToneFadeTakesAtMostHalfEachSide) {
  auto s = tavro::platform::tone::SynthesizeTone(2000, 4);  // shorter than two fades
  ASSERT_EQ(s.size(), 192u);
  EXPECT_GT(PeakOf(s, 80, 112), 0.4 * 32767);
}

// Whatever the machine has (no card in the test environment), the call
// returns only after the tone's length.
TEST(PlayTone, BlocksForTheDuration) {
  const auto start = std::chrono::steady_clock::now();
  tavro::platform::PlayTone(800, 50);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}
