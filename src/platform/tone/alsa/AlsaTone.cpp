// SPDX-License-Identifier: GPL-3.0-or-later
// Tones through ALSA's "default" device. No device (a headless machine, a
// container) is not an error: the tone is silent and still lasts its length.
#include <alsa/asoundlib.h>

#include <cstdarg>
#include <mutex>

#include "platform/Tone.h"
#include "platform/tone/ToneSynth.h"

namespace tavro::platform {
namespace {

// alsa-lib reports every failed open on stderr; a missing sound card is
// normal here, so its messages are dropped.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

void InstallQuietHandler() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&QuietAlsaErrors); });
}

bool PlaySamples(const std::vector<std::int16_t>& samples) {
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  bool ok = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               tone::kSampleRate, 1, 100000) >= 0;
  std::size_t done = 0;
  while (ok && done < samples.size()) {
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
    if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
    if (n < 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok) snd_pcm_drain(pcm);  // blocks until the last sample has sounded
  snd_pcm_close(pcm);
  return ok;
}

}  // namespace

void PlayTone(unsigned frequencyHz, unsigned durationMs) {
  const auto start = tone::ToneClock::now();
  InstallQuietHandler();
  if (durationMs > 0) PlaySamples(tone::SynthesizeTone(frequencyHz, durationMs));
  // Whatever happened above, the caller waits the tone's full length.
  tone::WaitUntilElapsed(start, durationMs);
}

}  // namespace tavro::platform
