// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keyboard focus among the main window's controls, toolkit-free: F6 and
// Shift+F6 step through the hex editor, the chip list, the auto-select
// button and the link; and the focus comes back after the device commands
// were disabled for an operation (a disabled control loses the focus, and
// with no focused control the frame's accelerators reach nothing).
#include <functional>

namespace tavro::frame {

enum class FocusSlot { Editor, ChipList, AutoSelect, Link, None };

// Whether a slot can take the focus now (shown and enabled).
using CanFocus = std::function<bool(FocusSlot)>;

// The next slot after `from` (forward) or before it, skipping those that
// cannot take the focus; from None the first (last) one. None when no slot
// can take it.
FocusSlot NextFocus(FocusSlot from, bool forward, const CanFocus& canFocus);

// Remembers where the focus was when the device commands went off and says
// where it goes when they come back.
class FocusKeeper {
 public:
  // The commands go off with the focus on `current`; returns the slot to
  // hold the focus meanwhile (the editor when `current` is about to be
  // disabled), or None to leave it.
  FocusSlot OnDisable(FocusSlot current);
  // The commands are back with the focus on `now`: the slot to focus, or
  // None to leave the focus where the user put it meanwhile.
  FocusSlot OnEnable(FocusSlot now, const CanFocus& canFocus);

 private:
  bool m_disabled = false;
  FocusSlot m_before = FocusSlot::None;
  FocusSlot m_parked = FocusSlot::None;
};

}  // namespace tavro::frame
