// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame's handler of the status channel (WM_OPSTATUS): turns each
// notification into the status text of pane 0, the progress of pane 1's
// control, the device picture of pane 2 and the beeps.
#include <cstdint>
#include <functional>

#include "frame/PaneStatusBar.h"

namespace tavro::frame {

class OpStatusHandler {
 public:
  // The chip list's selection (-1 when none).
  using Selection = std::function<int()>;
  // Plays a tone, blocking for its length.
  using Tone = std::function<void(unsigned frequencyHz, unsigned durationMs)>;

  // tone defaults to platform::PlayTone.
  OpStatusHandler(CPaneStatusBar& bar, Selection selection, Tone tone = nullptr);

  // Always 0, as the message's result.
  long OnOpStatus(std::uintptr_t kind, std::intptr_t value);

 private:
  void OnLink(std::intptr_t value);
  void OnState(std::intptr_t value);
  void OnStep();
  platform::ProgressControl* Progress();
  void SetPos(int pos);

  CPaneStatusBar& m_bar;
  Selection m_selection;
  Tone m_tone;
};

}  // namespace tavro::frame
