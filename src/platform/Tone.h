// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tones: a sine of the given frequency for the given time, blocking for that
// long; silent (and still blocking) where there is no sound device.
namespace tavro::platform {

void PlayTone(unsigned frequencyHz, unsigned durationMs);

}  // namespace tavro::platform
