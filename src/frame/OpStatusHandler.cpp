// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/OpStatusHandler.h"

#include <algorithm>

#include "ops/ChipSelection.h"
#include "platform/Tone.h"
#include "res/Resources.h"

namespace tavro::frame {

namespace {

// Shows the notifications of an operation in the status bar and sounds its outcome. OnOpStatus
// sends link changes to OnLink, state changes to OnState and progress steps to OnStep. OnState
// looks up its text, range, start position and sound in kStates, while OnStep moves the bar on
// from there. The progress control belongs to its pane and is fetched anew each time, since it may
// be absent.
constexpr int kPaneText = 0;
constexpr int kPaneProgress = 1;
constexpr int kPanePicture = 2;

}  // namespace

OpStatusHandler::OpStatusHandler(CPaneStatusBar& bar, Selection selection, Tone tone)
    : m_bar(bar), m_selection(std::move(selection)), m_tone(std::move(tone)) {
  // An empty function would throw when called, so an empty tone is replaced here and later calls
  // need no test.
  if (!m_tone) m_tone = [](unsigned hz, unsigned ms) { platform::PlayTone(hz, ms); };
}

long OpStatusHandler::OnOpStatus(const ops::OpStatus& status) {
  // The bar needs its three panes; before the frame has made them there is
  // nothing to show the event in.
  if (m_bar.GetPaneCount() <= kPanePicture) return 0;
  switch (status.kind) {
    case ops::OPSTATUS_LINK: OnLink(status.link); break;
    case ops::OPSTATUS_STATE: OnState(status.state); break;
    case ops::OPSTATUS_STEP: OnStep(status.block); break;
    default: break;
  }
  return 0;
}

void OpStatusHandler::OnLink(ops::LinkState link) {
  const std::string picture(link == ops::LINK_PRESENT ? res::IMAGE_LINK_PRESENT : res::IMAGE_LINK_ABSENT);
  m_bar.GetPane(kPanePicture).SetText(picture, picture);
  m_bar.GetPane(kPaneText).SetText(res::Tr(res::String(res::ID_INDICATOR_STATUS)), "");
  m_bar.InvalidateBar();
}

void OpStatusHandler::OnState(ops::OpState state) {
  const ops::StateRow* row = ops::FindState(state);
  if (!row) return;
  m_bar.GetPane(kPaneText).SetText(res::Tr(row->text), "");
  if (ops::StartsOperation(*row)) {
    // The chip list's selection is the chip type during an operation; should
    // the list have none, the process-wide chip type stands in for it.
    int type = m_selection ? m_selection() : -1;
    if (type < 0 || type >= device::CHIP_TYPE_COUNT) type = ops::g_chipType;
    if (const std::optional<int> upper = ops::ProgressUpper(*row, type))
      if (platform::ProgressControl* progress = Progress()) progress->SetRange(0, *upper);
    m_stepBase = row->position;
  }
  SetPos(row->position);
  m_bar.InvalidateBar();
  for (const ops::ToneSpec& t : ops::TonesOf(*row)) m_tone(t.hz, t.ms);
}

void OpStatusHandler::OnStep(int block) {
  // Block k finished puts the bar k + 1 past its start; a step past the
  // top leaves it full.
  if (block >= 0) SetPos(m_stepBase + block + 1);
}

platform::ProgressControl* OpStatusHandler::Progress() {
  return m_bar.GetPane(kPaneProgress).m_pProgress.get();
}

void OpStatusHandler::SetPos(int pos) {
  platform::ProgressControl* progress = Progress();
  if (!progress) return;
  const int lower = progress->GetLower(), upper = progress->GetUpper();
  // std::clamp is undefined when the lower limit exceeds the upper, so such a range gets the
  // position as it is.
  progress->SetPos(lower <= upper ? std::clamp(pos, lower, upper) : pos);
}

}  // namespace tavro::frame
