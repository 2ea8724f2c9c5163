// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TonePlayer.h"

#include <system_error>

#include "platform/Tone.h"

namespace tavro::platform {

// Feeds a queue of tones, guarded by one mutex, to a single worker thread. Enqueue and Release go
// through Start, which creates or wakes the worker, or drains the queue on the caller when no
// thread could be made. Both playing loops drop the lock around m_play, so more tones can be
// queued while one sounds.
TonePlayer::TonePlayer(Play play, bool held) : m_play(play ? std::move(play) : Play(&PlayTone)), m_held(held) {}

TonePlayer::~TonePlayer() {
  {
    std::unique_lock lock(m_mutex);
    m_held = false;
    // Must precede m_ending and the join: held tones may not have a thread yet.
    if (!m_queue.empty()) Start(lock);
    m_ending = true;
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
}

void TonePlayer::Enqueue(unsigned frequencyHz, unsigned durationMs) {
  std::unique_lock lock(m_mutex);
  m_queue.emplace_back(frequencyHz, durationMs);
  if (!m_held) Start(lock);
}

void TonePlayer::Release() {
  std::unique_lock lock(m_mutex);
  m_held = false;
  if (!m_queue.empty()) Start(lock);
}

void TonePlayer::Start(std::unique_lock<std::mutex>& lock) {
  if (!m_thread.joinable() && !m_noThread) {
    try {
      m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      m_noThread = true;  // no thread to be had: the caller plays them
    }
  }
  if (m_thread.joinable()) {
    m_wake.notify_one();
    return;
  }
  while (!m_queue.empty()) {
    const auto [hz, ms] = m_queue.front();
    m_queue.pop_front();
    lock.unlock();
    m_play(hz, ms);
    lock.lock();
  }
}

void TonePlayer::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    // The predicate is checked under the lock, so a notify sent before this wait begins is not
    // lost.
    m_wake.wait(lock, [this] { return m_ending || !m_queue.empty(); });
    if (m_queue.empty()) return;  // ending, and nothing left to play
    const auto [hz, ms] = m_queue.front();
    m_queue.pop_front();
    lock.unlock();
    m_play(hz, ms);
    lock.lock();
  }
}

}  // namespace tavro::platform
