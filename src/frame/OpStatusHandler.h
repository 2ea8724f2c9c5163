// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame's handler of the status channel: turns each event into the
// status text of pane 0, the progress of pane 1's control, the device
// picture of pane 2 and the beeps, as the state table (ops/OpStatus.h) says.
#include <functional>

#include "frame/PaneStatusBar.h"
#include "ops/OpStatus.h"

namespace tavro::frame {

class OpStatusHandler {
 public:
  // The chip list's selection (-1 when none).
  using Selection = std::function<int()>;
  // Plays a tone (the frame queues it on its tone thread).
  using Tone = std::function<void(unsigned frequencyHz, unsigned durationMs)>;

  // tone defaults to platform::PlayTone.
  OpStatusHandler(CPaneStatusBar& bar, Selection selection, Tone tone = nullptr);

  // Always 0, the result the channel's message had.
  long OnOpStatus(const ops::OpStatus& status);

 private:
  void OnLink(ops::LinkState link);
  void OnState(ops::OpState state);
  void OnStep(int block);
  platform::ProgressControl* Progress();
  void SetPos(int pos);

  CPaneStatusBar& m_bar;
  Selection m_selection;
  Tone m_tone;
  // Where the bar stood when the running operation started: a step puts it
  // that far past its block.
  int m_stepBase = 0;
};

}  // namespace tavro::frame
