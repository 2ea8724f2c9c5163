// SPDX-License-Identifier: GPL-3.0-or-later
// The status events: a step names its block and the operation's number of
// blocks, and every state has the row both front ends show it by.
#include <gtest/gtest.h>

#include <string>

#include "ops/OpStatus.h"
#include "ops/Operations.h"
#include "TestHost.h"

namespace tavro::test {
namespace {

class StatusEvents : public OpsFixture {};

TEST_F(StatusEvents, EveryStepNamesItsBlockAndTheOperationsBlocks) {
  struct Case {
    OpKind kind;
    int type;
    int blocks;
  };
  const Case cases[] = {
      {OpKind::Read, 0, 16},   {OpKind::Verify, 3, 128}, {OpKind::Write, 0, 4},
      {OpKind::Erase, 6, 256}, {OpKind::Read, 6, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    SimInstall sim(std::string(ChipTable[c.type].name));
    Select(c.type);
    // The simulated chip and the fresh image are both blank.
    ASSERT_EQ(ops::RunJob(host, ops::MakeJob(host, c.kind)).outcome, WorkerOutcome::Success);
    std::vector<OpStatus> steps;
    for (const OpStatus& e : host.Events())
      if (e.kind == OPSTATUS_STEP) steps.push_back(e);
    ASSERT_EQ(static_cast<int>(steps.size()), c.blocks);
    for (int k = 0; k < c.blocks; ++k) EXPECT_EQ(steps[k], OpStatus::Step(k, c.blocks));
    host.dispatcher.Pump();
  }
}

TEST(StateTable, EveryStateHasOneRowWithItsTextRangeAndTone) {
  struct Want {
    OpState state;
    bool starts;
    int upper24C02;  // -1: the range stays
    int position;
    std::size_t tones;
  };
  const Want want[] = {
      {STATE_READING, true, 15, 0, 0},         {STATE_WRITING, true, 3, 1, 0},
      {STATE_VERIFYING, true, 15, 0, 0},       {STATE_SUCCESS, false, -1, 0, 1},
      {STATE_FAILED, false, -1, 0, 2},         {STATE_NOT_RECOGNISED, false, -1, 0, 2},
      {STATE_HARDWARE_ERROR, false, -1, 0, 2}, {STATE_READING_BACK, true, 15, 0, 0},
      {STATE_BLANK, false, -1, 0, 1},          {STATE_NOT_BLANK, false, -1, 0, 2},
  };
  ASSERT_EQ(std::size(kStateTable), std::size(want));
  for (const Want& w : want) {
    SCOPED_TRACE(static_cast<int>(w.state));
    const StateRow* row = FindState(w.state);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->text.empty());
    EXPECT_EQ(StartsOperation(*row), w.starts);
    EXPECT_EQ(ProgressUpper(*row, 0).value_or(-1), w.upper24C02);
    EXPECT_EQ(row->position, w.position);
    EXPECT_EQ(TonesOf(*row).size(), w.tones);
  }
  EXPECT_EQ(FindState(static_cast<OpState>(0)), nullptr);
  EXPECT_EQ(FindState(static_cast<OpState>(8)), nullptr);
  // The biggest chip's ranges, and no range for what is no chip.
  EXPECT_EQ(ProgressUpper(*FindState(STATE_READING), 6), 1023);
  EXPECT_EQ(ProgressUpper(*FindState(STATE_WRITING), 6), 255);
  EXPECT_EQ(ProgressUpper(*FindState(STATE_READING), 7), std::nullopt);
}

}  // namespace
}  // namespace tavro::test
