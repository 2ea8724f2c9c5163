// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FocusRing.h"

namespace tavro::frame {
namespace {
// Chooses where the keyboard focus goes, without touching a control itself. NextFocus walks the
// slots as a ring and asks canFocus about each. FocusKeeper pairs OnDisable with OnEnable and
// keeps the earlier slot and the parking slot between them.
constexpr int kSlots = 4;  // Editor .. Link
}

FocusSlot NextFocus(FocusSlot from, bool forward, const CanFocus& canFocus) {
  // Starts one step outside the ring for None, so the first step lands on slot 0 or slot 3. The
  // fourth step returns to `from` itself, which is the answer when no other slot qualifies.
  int i = from == FocusSlot::None ? (forward ? -1 : kSlots) : static_cast<int>(from);
  for (int step = 0; step < kSlots; ++step) {
    i = forward ? i + 1 : i - 1;
    if (i >= kSlots) i = 0;
    if (i < 0) i = kSlots - 1;
    const auto slot = static_cast<FocusSlot>(i);
    if (canFocus(slot)) return slot;
  }
  return FocusSlot::None;
}

FocusSlot FocusKeeper::OnDisable(FocusSlot current) {
  // A repeated call must not overwrite the slot remembered by the first.
  if (m_disabled) return FocusSlot::None;
  m_disabled = true;
  m_before = current;
  // The toolbar's controls go grey with the toolbar.
  const bool losing = current == FocusSlot::ChipList || current == FocusSlot::AutoSelect;
  m_parked = losing ? FocusSlot::Editor : FocusSlot::None;
  return m_parked;
}

FocusSlot FocusKeeper::OnEnable(FocusSlot now, const CanFocus& canFocus) {
  if (!m_disabled) return FocusSlot::None;
  m_disabled = false;
  const FocusSlot before = m_before, parked = m_parked;
  m_before = m_parked = FocusSlot::None;
  // The user moved the focus meanwhile: it stays there.
  if (now != FocusSlot::None && !(parked != FocusSlot::None && now == parked)) return FocusSlot::None;
  if (before != FocusSlot::None && before != now && canFocus(before)) return before;
  if (now == FocusSlot::None && canFocus(FocusSlot::Editor)) return FocusSlot::Editor;
  return FocusSlot::None;
}

}  // namespace tavro::frame
