// SPDX-License-Identifier: GPL-3.0-or-later
// Tones through ALSA's "default" device. No device (a headless machine, a
// container) is not an error: the tone is silent and still lasts its length.
//
// The library is loaded for each tone and let go after it: the program
// beeps a few times per operation, and between beeps alsa-lib's code and its
// parsed configuration would be most of a megabyte of resident memory for
// nothing. No library is like no device.
#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include "platform/Tone.h"
#include "platform/tone/ToneSynth.h"

namespace tavro::platform {
namespace {

// alsa-lib reports every failed open on stderr; a missing sound card is
// normal here, so its messages are dropped.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The calls used, resolved from the loaded library.
struct Alsa {
  decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
  decltype(&snd_pcm_open) open = nullptr;
  decltype(&snd_pcm_set_params) setParams = nullptr;
  decltype(&snd_pcm_writei) writei = nullptr;
  decltype(&snd_pcm_recover) recover = nullptr;
  decltype(&snd_pcm_drain) drain = nullptr;
  decltype(&snd_pcm_close) close = nullptr;
  decltype(&snd_config_update_free_global) freeConfig = nullptr;
};

template <typename F>
bool Resolve(void* lib, const char* name, F& f) {
  f = reinterpret_cast<F>(::dlsym(lib, name));
  return f != nullptr;
}

bool ResolveAll(void* lib, Alsa& a) {
  return Resolve(lib, "snd_lib_error_set_handler", a.setErrorHandler) && Resolve(lib, "snd_pcm_open", a.open) &&
         Resolve(lib, "snd_pcm_set_params", a.setParams) && Resolve(lib, "snd_pcm_writei", a.writei) &&
         Resolve(lib, "snd_pcm_recover", a.recover) && Resolve(lib, "snd_pcm_drain", a.drain) &&
         Resolve(lib, "snd_pcm_close", a.close) && Resolve(lib, "snd_config_update_free_global", a.freeConfig);
}

bool PlaySamples(const Alsa& alsa, const std::vector<std::int16_t>& samples) {
  snd_pcm_t* pcm = nullptr;
  if (alsa.open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
  bool ok = alsa.setParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, tone::kSampleRate, 1,
                           100000) >= 0;
  std::size_t done = 0;
  while (ok && done < samples.size()) {
    snd_pcm_sframes_t n = alsa.writei(pcm, samples.data() + done, samples.size() - done);
    if (n < 0) n = alsa.recover(pcm, static_cast<int>(n), 1);
    if (n < 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok) alsa.drain(pcm);  // blocks until the last sample has sounded
  alsa.close(pcm);
  return ok;
}

void PlayThroughAlsa(const std::vector<std::int16_t>& samples) {
  void* lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return;
  Alsa alsa;
  if (ResolveAll(lib, alsa)) {
    alsa.setErrorHandler(&QuietAlsaErrors);
    PlaySamples(alsa, samples);
    alsa.freeConfig();  // the configuration tree read by the open
  }
  ::dlclose(lib);
}

}  // namespace

void PlayTone(unsigned frequencyHz, unsigned durationMs) {
  const auto start = tone::ToneClock::now();
  if (durationMs > 0) PlayThroughAlsa(tone::SynthesizeTone(frequencyHz, durationMs));
  // Whatever happened above, the caller waits the tone's full length.
  tone::WaitUntilElapsed(start, durationMs);
}

}  // namespace tavro::platform
