// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tones played one after another on a thread of their own, so a window's
// thread never stops for a beep's length (a failure's two tones take 140 ms
// and more). Play returns at once; the tones sound in the order asked.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace tavro::platform {

class TonePlayer {
 public:
  using Play = std::function<void(unsigned frequencyHz, unsigned durationMs)>;
  // play (default: PlayTone) blocks for the tone's length.
  explicit TonePlayer(Play play = nullptr);
  // Plays what is still queued, then ends the thread.
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  void Enqueue(unsigned frequencyHz, unsigned durationMs);

 private:
  void Run();

  Play m_play;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::pair<unsigned, unsigned>> m_queue;
  bool m_ending = false;
  std::thread m_thread;  // last: starts once the rest is there
};

}  // namespace tavro::platform
