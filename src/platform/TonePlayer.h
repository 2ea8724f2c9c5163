// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tones played one after another on a thread of their own, so a window's
// thread never stops for a beep's length (a failure's two tones take 140 ms
// and more). Play returns at once; the tones sound in the order asked.
// The thread starts with the first tone that may sound, not before: a
// program that starts one at once holds its start-up back for nothing.
// A player made held keeps its tones until Release (at start-up: until the
// window has shown, so opening the sound device does not compete with it).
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
  explicit TonePlayer(Play play = nullptr, bool held = false);
  // Plays what is still queued (held or not), then ends the thread.
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  void Enqueue(unsigned frequencyHz, unsigned durationMs);
  // The tones held so far sound now, and later ones as they come.
  void Release();

 private:
  // With the lock held and tones queued: starts the thread, or where none
  // can be had plays them on the caller's thread.
  void Start(std::unique_lock<std::mutex>& lock);
  void Run();

  Play m_play;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::pair<unsigned, unsigned>> m_queue;
  bool m_ending = false;
  bool m_held;
  bool m_noThread = false;
  std::thread m_thread;
};

}  // namespace tavro::platform
