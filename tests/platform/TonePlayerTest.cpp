// SPDX-License-Identifier: GPL-3.0-or-later
// Tones off the caller's thread: Enqueue does not wait for a tone, the tones
// keep their order, and the end plays what was queued. A held player keeps
// its tones until Release, and no player starts a thread before a tone.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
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

TEST(TonePlayer, AHeldPlayerSoundsNothingUntilReleasedThenAllInOrder) {
  std::vector<std::pair<unsigned, unsigned>> played;
  std::mutex m;
  std::condition_variable cv;
  {
    TonePlayer player(
        [&](unsigned hz, unsigned ms) {
          std::lock_guard lock(m);
          played.emplace_back(hz, ms);
          cv.notify_all();
        },
        true);
    player.Enqueue(1200, 70);
    player.Enqueue(800, 50);
    {
      std::lock_guard lock(m);
      EXPECT_TRUE(played.empty());
    }
    player.Release();
    player.Enqueue(1400, 70);  // after the release: queued behind the held ones
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return played.size() == 3; }));
  }
  const std::vector<std::pair<unsigned, unsigned>> want{{1200, 70}, {800, 50}, {1400, 70}};
  EXPECT_EQ(played, want);
}

TEST(TonePlayer, TheEndPlaysTonesStillHeld) {
  std::vector<unsigned> played;
  {
    TonePlayer player([&](unsigned hz, unsigned) { played.push_back(hz); }, true);
    player.Enqueue(1200, 70);
  }
  EXPECT_EQ(played, std::vector<unsigned>{1200});
}

#if defined(__linux__)
std::size_t ThreadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(TonePlayer, NoThreadBeforeTheFirstToneThatMaySound) {
  const std::size_t before = ThreadCount();
  std::mutex m;
  std::condition_variable cv;
  std::thread::id playedOn;
  TonePlayer idle([&](unsigned, unsigned) {
    std::lock_guard lock(m);
    playedOn = std::this_thread::get_id();
    cv.notify_all();
  });
  TonePlayer held([](unsigned, unsigned) {}, true);
  held.Enqueue(1200, 70);
  EXPECT_LE(ThreadCount(), before);  // fewer, should a thread of another test end meanwhile
  idle.Enqueue(1200, 70);
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return playedOn != std::thread::id(); }));
  EXPECT_NE(playedOn, std::this_thread::get_id());
}
#endif

}  // namespace
}  // namespace tavro::platform
