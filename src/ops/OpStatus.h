// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status channel from the operations to the frame: one message with a
// kind and a value. Sent notifications are handled before the sender goes
// on; posted ones are queued and handled in order on the user-interface thread.
namespace tavro::ops {

inline constexpr unsigned WM_OPSTATUS = 0x49B;

enum : int {
  OPSTATUS_LINK = 0,
  OPSTATUS_STATE = 1,
  OPSTATUS_STEP = 2,
};

enum : int {
  LINK_PRESENT = 1,
  LINK_ABSENT = 2,
};

enum : int {
  STATE_READING = 1,
  STATE_WRITING = 2,
  STATE_VERIFYING = 3,
  STATE_SUCCESS = 4,
  STATE_FAILED = 5,
  STATE_NOT_RECOGNISED = 6,
  STATE_HARDWARE_ERROR = 7,
};

// The tones that go with the notifications: one for a success, two in a row
// for a failure or a missing programmer.
struct ToneSpec {
  unsigned hz;
  unsigned ms;
};
inline constexpr ToneSpec TONE_SUCCESS{800, 50};
inline constexpr ToneSpec TONES_FAILURE[] = {{1200, 70}, {1400, 70}};

}  // namespace tavro::ops
