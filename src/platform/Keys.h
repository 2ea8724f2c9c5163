// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Key codes, mouse-button flags and scroll requests as the controls receive
// them: the hosts translate toolkit events into these. The numbers are the
// Windows ones, so the Windows backend passes its own through unchanged.
namespace tavro::platform {

namespace key {
enum : int {
  Backspace = 0x08,
  Tab = 0x09,
  Enter = 0x0D,
  Shift = 0x10,
  Control = 0x11,
  Alt = 0x12,
  Escape = 0x1B,
  Space = 0x20,
  PageUp = 0x21,
  PageDown = 0x22,
  End = 0x23,
  Home = 0x24,
  Left = 0x25,
  Up = 0x26,
  Right = 0x27,
  Down = 0x28,
  Insert = 0x2D,
  Delete = 0x2E,
  F1 = 0x70,
  F2 = 0x71,
  F3 = 0x72,
  F4 = 0x73,
  F5 = 0x74,
  F6 = 0x75,
  F7 = 0x76,
  F8 = 0x77,
  F9 = 0x78,
  F10 = 0x79,
  F11 = 0x7A,
  F12 = 0x7B,
};
}  // namespace key

// Buttons and modifier keys held during a mouse event, combined with |.
namespace mouse {
enum : unsigned {
  LeftButton = 0x0001,
  RightButton = 0x0002,
  ShiftDown = 0x0004,
  ControlDown = 0x0008,
  MiddleButton = 0x0010,
};
}  // namespace mouse

// What a scroll request asks for (a click on an arrow, the trough, the thumb).
namespace scroll {
enum : int {
  LineUp = 0,
  LineDown = 1,
  PageUp = 2,
  PageDown = 3,
  ThumbPosition = 4,
  ThumbTrack = 5,
  Top = 6,
  Bottom = 7,
  EndScroll = 8,
};
}  // namespace scroll

}  // namespace tavro::platform
