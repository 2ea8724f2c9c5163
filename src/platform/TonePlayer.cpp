// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TonePlayer.h"

#include <system_error>

#include "platform/Tone.h"

namespace tavro::platform {

// Enqueue appends tones under m_mutex and wakes Run, which plays them in order on the worker
// thread. The destructor sets m_ending and joins, so it blocks until the queue has drained. If the
// thread could not be started, Enqueue blocks for the tone instead.
TonePlayer::TonePlayer(Play play) : m_play(play ? std::move(play) : Play(&PlayTone)) {
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: Enqueue plays on the caller's thread.
  }
}

TonePlayer::~TonePlayer() {
  {
    std::lock_guard lock(m_mutex);
    m_ending = true;
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
}

void TonePlayer::Enqueue(unsigned frequencyHz, unsigned durationMs) {
  if (!m_thread.joinable()) {
    m_play(frequencyHz, durationMs);
    return;
  }
  {
    std::lock_guard lock(m_mutex);
    m_queue.emplace_back(frequencyHz, durationMs);
  }
  m_wake.notify_one();
}

void TonePlayer::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_ending || !m_queue.empty(); });
    if (m_queue.empty()) return;  // ending, and nothing left to play
    const auto [hz, ms] = m_queue.front();
    m_queue.pop_front();
    // Unlocked while the tone sounds, so Enqueue need not wait for it; hz and ms are copies and
    // outlive the popped entry.
    lock.unlock();
    m_play(hz, ms);
    lock.lock();
  }
}

}  // namespace tavro::platform
