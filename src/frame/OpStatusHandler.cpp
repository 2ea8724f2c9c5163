// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/OpStatusHandler.h"

#include <algorithm>

#include "ops/ChipSelection.h"
#include "ops/OpStatus.h"
#include "platform/Tone.h"
#include "res/Resources.h"

namespace tavro::frame {

namespace {

constexpr int kPaneText = 0;
constexpr int kPaneProgress = 1;
constexpr int kPanePicture = 2;

struct StateRow {
  std::string_view text;
  enum Range { None, ReadMax, WriteMax } range;
  int pos;
  enum Sound { Silent, Success, Failure } sound;
};

// Indexed by state value - 1.
constexpr StateRow kStates[] = {
    {res::TEXT_STATE_READING, StateRow::ReadMax, 0, StateRow::Silent},
    {res::TEXT_STATE_WRITING, StateRow::WriteMax, 1, StateRow::Silent},
    {res::TEXT_STATE_VERIFYING, StateRow::ReadMax, 0, StateRow::Silent},
    {res::TEXT_STATE_SUCCESS, StateRow::None, 0, StateRow::Success},
    {res::TEXT_STATE_FAILURE, StateRow::None, 0, StateRow::Failure},
    {res::TEXT_STATE_NOT_RECOGNISED, StateRow::None, 0, StateRow::Failure},
    {res::TEXT_STATE_HARDWARE_ERROR, StateRow::None, 0, StateRow::Failure},
};

}  // namespace

OpStatusHandler::OpStatusHandler(CPaneStatusBar& bar, Selection selection, Tone tone)
    : m_bar(bar), m_selection(std::move(selection)), m_tone(std::move(tone)) {
  if (!m_tone) m_tone = [](unsigned hz, unsigned ms) { platform::PlayTone(hz, ms); };
}

long OpStatusHandler::OnOpStatus(std::uintptr_t kind, std::intptr_t value) {
  // The bar needs its three panes; before the frame has made them there is
  // nothing to show the notification in.
  if (m_bar.GetPaneCount() <= kPanePicture) return 0;
  switch (kind) {
    case ops::OPSTATUS_LINK: OnLink(value); break;
    case ops::OPSTATUS_STATE: OnState(value); break;
    case ops::OPSTATUS_STEP: OnStep(); break;
    default: break;
  }
  return 0;
}

void OpStatusHandler::OnLink(std::intptr_t value) {
  const std::string picture(value == ops::LINK_PRESENT ? res::IMAGE_LINK_PRESENT : res::IMAGE_LINK_ABSENT);
  m_bar.GetPane(kPanePicture).SetText(picture, picture);
  m_bar.InvalidateBar();
  m_bar.GetPane(kPaneText).SetText(res::Tr(res::String(res::ID_INDICATOR_STATUS)), "");
  m_bar.InvalidateBar();
}

void OpStatusHandler::OnState(std::intptr_t value) {
  if (value < ops::STATE_READING || value > ops::STATE_HARDWARE_ERROR) return;
  const StateRow& row = kStates[value - 1];
  m_bar.GetPane(kPaneText).SetText(res::Tr(row.text), "");
  m_bar.InvalidateBar();

  if (row.range != StateRow::None) {
    // The chip list's selection is the chip type during an operation; should
    // the list have none, the process-wide chip type stands in for it.
    int type = m_selection ? m_selection() : -1;
    if (type < 0 || type >= device::CHIP_TYPE_COUNT) type = ops::g_chipType;
    if (type >= 0 && type < device::CHIP_TYPE_COUNT) {
      const device::ChipInfo& chip = device::ChipTable[static_cast<std::size_t>(type)];
      const int upper = row.range == StateRow::ReadMax ? chip.readProgressMax() : chip.writeProgressMax();
      if (platform::ProgressControl* progress = Progress()) progress->SetRange(0, upper);
    }
    m_bar.InvalidateBar();
  }
  SetPos(row.pos);

  if (row.sound == StateRow::Success) {
    m_tone(ops::TONE_SUCCESS.hz, ops::TONE_SUCCESS.ms);
  } else if (row.sound == StateRow::Failure) {
    for (const ops::ToneSpec& t : ops::TONES_FAILURE) m_tone(t.hz, t.ms);
  }
}

void OpStatusHandler::OnStep() {
  platform::ProgressControl* progress = Progress();
  if (!progress) return;
  // A step at the top leaves the bar full.
  if (progress->GetPos() < progress->GetUpper()) progress->DeltaPos(1);
}

platform::ProgressControl* OpStatusHandler::Progress() {
  return m_bar.GetPane(kPaneProgress).m_pProgress.get();
}

void OpStatusHandler::SetPos(int pos) {
  platform::ProgressControl* progress = Progress();
  if (!progress) return;
  const int lower = progress->GetLower(), upper = progress->GetUpper();
  progress->SetPos(lower <= upper ? std::clamp(pos, lower, upper) : pos);
}

}  // namespace tavro::frame
