// SPDX-License-Identifier: GPL-3.0-or-later
// Tones off the caller's thread: Enqueue does not wait for a tone, the tones
// keep their order, and the end plays what was queued.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/TonePlayer.h"

namespace tavro::platform {
namespace {

// A tone that sounds until the test lets it go.
struct HeldTones {
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  std::vector<std::pair<unsigned, unsigned>> played;
  TonePlayer::Play Player() {
    return [this](unsigned hz, unsigned ms) {
      std::unique_lock lock(m);
      cv.wait(lock, [this] { return released; });
      played.emplace_back(hz, ms);
    };
  }
  void Release() {
    std::lock_guard lock(m);
    released = true;
    cv.notify_all();
  }
};

TEST(TonePlayer, EnqueueReturnsWhileTheToneSoundsAndTheOrderHolds) {
  HeldTones tones;
  {
    TonePlayer player(tones.Player());
    // Were Enqueue to play the tone itself, this thread would hang here.
    player.Enqueue(1200, 70);
    player.Enqueue(1400, 70);
    player.Enqueue(800, 50);
    {
      std::lock_guard lock(tones.m);
      EXPECT_TRUE(tones.played.empty());
    }
    tones.Release();
  }  // the end plays what is queued
  const std::vector<std::pair<unsigned, unsigned>> want{{1200, 70}, {1400, 70}, {800, 50}};
  EXPECT_EQ(tones.played, want);
}

TEST(TonePlayer, AnIdlePlayerEndsAtOnce) {
  int calls = 0;
  { TonePlayer player([&](unsigned, unsigned) { ++calls; }); }
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace tavro::platform
