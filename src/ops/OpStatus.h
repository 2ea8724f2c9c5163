// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status channel from the operations to their front ends: one typed
// event per notification (the programmer's link, the operation's state, a
// finished block with the operation's number of blocks), and the one table
// that says what each state shows: its text, what becomes of the progress
// range and position, and its tone. The desktop's status bar and the
// command-line tool's progress line both read the table, so a new state is
// one enumerator and one row here, its text in res/ and its sender.
//
// Sent events are handled before the sender goes on; posted ones are queued
// and handled in order on the user-interface thread (OpsHost).
#include <optional>
#include <span>
#include <string_view>

#include "device/ChipTable.h"
#include "res/Resources.h"

namespace tavro::ops {

// The kinds and values keep the channel's message numbers, by which the
// tests and the logs name an event.
enum OpStatusKind : int {
  OPSTATUS_LINK = 0,
  OPSTATUS_STATE = 1,
  OPSTATUS_STEP = 2,
};

enum LinkState : int {
  LINK_PRESENT = 1,
  LINK_ABSENT = 2,
};

enum OpState : int {
  STATE_READING = 1,
  STATE_WRITING = 2,
  STATE_VERIFYING = 3,
  STATE_SUCCESS = 4,
  STATE_FAILED = 5,
  STATE_NOT_RECOGNISED = 6,
  STATE_HARDWARE_ERROR = 7,
  // Past the channel's own seven, leaving 8 unused: a write's read-back, and
  // the blank check's two verdicts.
  STATE_READING_BACK = 9,
  STATE_BLANK = 10,
  STATE_NOT_BLANK = 11,
};

struct OpStatus {
  OpStatusKind kind = OPSTATUS_STATE;
  LinkState link = LINK_ABSENT;  // OPSTATUS_LINK
  OpState state = STATE_FAILED;  // OPSTATUS_STATE
  int block = 0;                 // OPSTATUS_STEP: the block just finished, from 0
  int blocks = 0;                // OPSTATUS_STEP: how many blocks the operation has

  static constexpr OpStatus Link(LinkState link) {
    OpStatus s;
    s.kind = OPSTATUS_LINK;
    s.link = link;
    return s;
  }
  static constexpr OpStatus State(OpState state) {
    OpStatus s;
    s.kind = OPSTATUS_STATE;
    s.state = state;
    return s;
  }
  static constexpr OpStatus Step(int block, int blocks) {
    OpStatus s;
    s.kind = OPSTATUS_STEP;
    s.block = block;
    s.blocks = blocks;
    return s;
  }

  // The value the channel's message carries beside the kind.
  constexpr int Value() const {
    return kind == OPSTATUS_LINK ? int(link) : kind == OPSTATUS_STATE ? int(state) : block;
  }
  bool operator==(const OpStatus&) const = default;
};

// What a state does to the progress range: leaves it, or makes it 0 to the
// chip's last read block (16 bytes, read and verify) or write block (64
// bytes, write and erase).
enum class ProgressRange { Unchanged, ReadBlocks, WriteBlocks };

// The tones that go with the notifications: one for a success, two in a row
// for a failure or a missing programmer.
struct ToneSpec {
  unsigned hz;
  unsigned ms;
};
inline constexpr ToneSpec TONE_SUCCESS{800, 50};
inline constexpr ToneSpec TONES_FAILURE[] = {{1200, 70}, {1400, 70}};

enum class StateTone { None, Success, Failure };

struct StateRow {
  OpState state;
  std::string_view text;  // the status pane's text; the CLI's progress label
  ProgressRange range;    // a state that sets a range starts an operation
  int position;           // where the bar stands at the state (0 empties it)
  StateTone tone;         // the desktop's; the CLI stays silent
};

inline constexpr StateRow kStateTable[] = {
    {STATE_READING, res::TEXT_STATE_READING, ProgressRange::ReadBlocks, 0, StateTone::None},
    {STATE_WRITING, res::TEXT_STATE_WRITING, ProgressRange::WriteBlocks, 1, StateTone::None},
    {STATE_VERIFYING, res::TEXT_STATE_VERIFYING, ProgressRange::ReadBlocks, 0, StateTone::None},
    {STATE_SUCCESS, res::TEXT_STATE_SUCCESS, ProgressRange::Unchanged, 0, StateTone::Success},
    {STATE_FAILED, res::TEXT_STATE_FAILURE, ProgressRange::Unchanged, 0, StateTone::Failure},
    {STATE_NOT_RECOGNISED, res::TEXT_STATE_NOT_RECOGNISED, ProgressRange::Unchanged, 0, StateTone::Failure},
    {STATE_HARDWARE_ERROR, res::TEXT_STATE_HARDWARE_ERROR, ProgressRange::Unchanged, 0, StateTone::Failure},
    {STATE_READING_BACK, res::TEXT_STATE_READING_BACK, ProgressRange::ReadBlocks, 0, StateTone::None},
    {STATE_BLANK, res::TEXT_STATE_BLANK, ProgressRange::Unchanged, 0, StateTone::Success},
    {STATE_NOT_BLANK, res::TEXT_STATE_NOT_BLANK, ProgressRange::Unchanged, 0, StateTone::Failure},
};

// The row of state; nullptr for a number that names no state.
constexpr const StateRow* FindState(OpState state) {
  for (const StateRow& row : kStateTable)
    if (row.state == state) return &row;
  return nullptr;
}

// Whether row starts an operation (it sets a range) rather than ends one.
constexpr bool StartsOperation(const StateRow& row) { return row.range != ProgressRange::Unchanged; }

// The upper bound of row's progress range for chip type (the lower is 0);
// nullopt when the range stays or type is no chip.
constexpr std::optional<int> ProgressUpper(const StateRow& row, int type) {
  if (row.range == ProgressRange::Unchanged || type < 0 || type >= device::CHIP_TYPE_COUNT) return std::nullopt;
  const device::ChipInfo& chip = device::ChipTable[static_cast<std::size_t>(type)];
  return row.range == ProgressRange::ReadBlocks ? chip.readProgressMax() : chip.writeProgressMax();
}

// The tones of a row, in the order they sound.
constexpr std::span<const ToneSpec> TonesOf(const StateRow& row) {
  switch (row.tone) {
    case StateTone::Success: return {&TONE_SUCCESS, 1};
    case StateTone::Failure: return TONES_FAILURE;
    case StateTone::None: break;
  }
  return {};
}

}  // namespace tavro::ops
