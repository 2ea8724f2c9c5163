// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "StatusBarFixture.h"
#include "frame/OpStatusHandler.h"
#include "ops/ChipSelection.h"
#include "ops/OpStatus.h"
#include "platform/fake/RecordingDrawContext.h"

using namespace tavro::frame;
using namespace tavro::ops;

using namespace tavro;
using namespace tavro::platform;
using namespace tavro::platform::fake;

namespace {

using Tone = std::pair<unsigned, unsigned>;
// A tone is a pair of pitch and length in the order the handler's sound callback receives them.
// The vectors are compared whole, so a failure must sound 1200 before 1400.
const std::vector<Tone> kSuccess{{800, 50}};
const std::vector<Tone> kFailure{{1200, 70}, {1400, 70}};

// The handler reaches the selection and the sound through two callbacks into this fixture, so a
// test changes `selection` between two sends without building a new handler. The members are
// declared in the order the handler needs them: `f.bar` must exist before it and outlive it.
struct Handler : ::testing::Test {
  test::FrameBar f;
  int selection = 0;  // 24C02
  std::vector<Tone> tones;
  OpStatusHandler handler{f.bar, [this] { return selection; },
                          [this](unsigned hz, unsigned ms) { tones.emplace_back(hz, ms); }};

  ProgressControl& progress() { return *f.bar.GetPane(1).m_pProgress; }
  std::string text() { return f.bar.GetPane(0).GetText(true); }
  // The event of the channel's numbers, also of numbers that name none.
  long Send(int kind, int value, int blocks = 16) {
    // One number goes into the link, the state and the block alike, and the kind decides which of
    // them counts. The casts let a test send numbers outside the enumerators, such as link 5 or
    // state -1.
    ops::OpStatus s;
    s.kind = static_cast<ops::OpStatusKind>(kind);
    s.link = static_cast<ops::LinkState>(value);
    s.state = static_cast<ops::OpState>(value);
    s.block = value;
    s.blocks = blocks;
    return handler.OnOpStatus(s);
  }
  // What the next paint of the bar shows: its texts and its pictures.
  std::vector<std::string> Shown() {
    // An empty list means that no paint was pending, so comparing with a filled list also proves
    // that the event invalidated the bar. Texts come first and pictures after them, whatever the
    // drawing order.
    if (!f.window.PaintIfNeeded()) return {};
    std::vector<std::string> shown = f.window.LastPaint().Texts();
    for (const DrawCall& c : f.window.LastPaint().CallsOf(DrawOp::DrawBitmap)) shown.push_back(c.text);
    return shown;
  }
};

}  // namespace

TEST_F(Handler, LinkNotifications) {
  struct Case { int value; const char* picture; };
  // The values 5 and 0 expect the same picture as an absent programmer: of the four rows,
  // LINK_PRESENT alone gives BM2.
  for (Case c : {Case{ops::LINK_ABSENT, "BM1"}, Case{ops::LINK_PRESENT, "BM2"}, Case{5, "BM1"}, Case{0, "BM1"}}) {
    // Both texts of pane 0 start out different from what is expected, so "就绪" and the empty second
    // text must come from the event. The paint that follows uses up this change's own
    // invalidation.
    f.bar.GetPane(0).SetText("失败", "x");
    f.window.PaintIfNeeded();
    EXPECT_EQ(Send(ops::OPSTATUS_LINK, c.value), 0);
    EXPECT_EQ(f.bar.GetPane(2).GetText(true), c.picture);
    EXPECT_EQ(f.bar.GetPane(2).GetText(false), c.picture);
    EXPECT_EQ(text(), "就绪");
    EXPECT_EQ(f.bar.GetPane(0).GetText(false), "");
    EXPECT_FALSE(f.window.LastInvalidateErased());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"就绪", c.picture}));
  }
  EXPECT_TRUE(tones.empty());  // the absent programmer's beeps are not ours
}

TEST_F(Handler, StateTableRowByRow) {
  struct Row {
    int value;
    const char* text;
    // The upper end is the block count less one. A 24C16 holds 2048 bytes: 2048 / 16 = 128 blocks
    // to read give 127, and 2048 / 64 = 32 blocks to write give 31.
    int upper;  // -1: range unchanged
    int pos;
    std::vector<Tone> sound;
  };
  selection = 3;  // 24C16: 127 and 31
  const Row rows[] = {
      {ops::STATE_READING, "正在读取", 127, 0, {}},
      {ops::STATE_WRITING, "正在写入", 31, 1, {}},
      {ops::STATE_VERIFYING, "正在校验", 127, 0, {}},
      {ops::STATE_SUCCESS, "成功", -1, 0, kSuccess},
      {ops::STATE_FAILED, "失败", -1, 0, kFailure},
      {ops::STATE_NOT_RECOGNISED, "无法识别", -1, 0, kFailure},
      {ops::STATE_HARDWARE_ERROR, "硬件错误", -1, 0, kFailure},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // 40 is no row's own upper end and 20 no row's position, so a range left alone and a position
    // that was reset can both be told from these values.
    progress().SetRange(0, 40);
    progress().SetPos(20);
    tones.clear();
    f.window.PaintIfNeeded();
    f.window.ResetCounters();
    EXPECT_EQ(Send(ops::OPSTATUS_STATE, r.value), 0);
    EXPECT_EQ(text(), r.text);
    EXPECT_EQ(f.bar.GetPane(0).GetText(false), "");
    EXPECT_EQ(progress().GetLower(), 0);
    EXPECT_EQ(progress().GetUpper(), r.upper < 0 ? 40 : r.upper);
    EXPECT_EQ(progress().GetPos(), r.pos);
    EXPECT_EQ(tones, r.sound);
    EXPECT_FALSE(f.window.LastInvalidateErased());
    // The state events leave the programmer's picture as it was; link events are what change it.
    EXPECT_EQ(f.bar.GetPane(2).GetText(true), "BM2");
    EXPECT_EQ(Shown(), (std::vector<std::string>{r.text, "BM2"}));
  }
}

TEST_F(Handler, RangeFollowsTheChipListSelection) {
  for (int type = 0; type < CHIP_TYPE_COUNT; ++type) {
    selection = type;
    Send(ops::OPSTATUS_STATE, ops::STATE_READING);
    EXPECT_EQ(progress().GetUpper(), ChipTable[type].readProgressMax());
    Send(ops::OPSTATUS_STATE, ops::STATE_WRITING);
    EXPECT_EQ(progress().GetUpper(), ChipTable[type].writeProgressMax());
  }
  // The loop checks the handler against the table itself, so this literal pins one value
  // independently: the last type's write range, 255 for 256 blocks.
  EXPECT_EQ(progress().GetUpper(), 255);
}

TEST_F(Handler, NoSelectionFallsBackToTheChipType) {
  // The chip type is a global shared with other tests. The checks below are EXPECTs, which do not
  // leave the test, so the line that restores it is reached even when one fails.
  const auto saved = ops::g_chipType;
  ops::g_chipType = 2;  // 24C08
  selection = -1;
  Send(ops::OPSTATUS_STATE, ops::STATE_READING);
  // 24C08: 1024 / 16 = 64 blocks, so the range ends at 63.
  EXPECT_EQ(progress().GetUpper(), 63);
  EXPECT_EQ(text(), "正在读取");
  ops::g_chipType = saved;
}

TEST_F(Handler, UnknownKindsAndValuesChangeNothing) {
  Send(ops::OPSTATUS_LINK, ops::LINK_PRESENT);
  // A range and position that no state would set, so that a wrongly accepted event shows. The
  // counters are reset after this, because these calls may invalidate too.
  progress().SetRange(0, 9);
  progress().SetPos(4);
  f.window.ResetCounters();
  const std::pair<int, int> ignored[] = {
      {ops::OPSTATUS_STATE, 8}, {ops::OPSTATUS_STATE, 0}, {ops::OPSTATUS_STATE, -1}, {3, 0}, {99, 1}};
  for (auto [kind, value] : ignored) EXPECT_EQ(Send(kind, value), 0);
  EXPECT_EQ(text(), "就绪");
  EXPECT_EQ(progress().GetPos(), 4);
  EXPECT_EQ(progress().GetUpper(), 9);
  EXPECT_EQ(f.window.InvalidateCount(), 0);
  EXPECT_TRUE(tones.empty());
}

TEST_F(Handler, ReadOfA24C02) {
  Send(ops::OPSTATUS_LINK, ops::LINK_PRESENT);
  Send(ops::OPSTATUS_STATE, ops::STATE_READING);
  EXPECT_EQ(progress().GetUpper(), 15);
  for (int k = 0; k < 16; ++k) {
    Send(ops::OPSTATUS_STEP, k);
    // Block k puts the bar at k + 1, capped at the upper end: block 14 gives 15, and block 15
    // would give 16 but stays at 15.
    EXPECT_EQ(progress().GetPos(), std::min(k + 1, 15));
  }
  EXPECT_EQ(progress().GetPos(), 15);  // the 16th step leaves it full
  EXPECT_TRUE(tones.empty());
  Send(ops::OPSTATUS_STATE, ops::STATE_SUCCESS);
  EXPECT_EQ(progress().GetPos(), 0);
  EXPECT_EQ(text(), "成功");
  EXPECT_EQ(tones, kSuccess);
}

TEST_F(Handler, WriteOfA24C02) {
  Send(ops::OPSTATUS_LINK, ops::LINK_PRESENT);
  Send(ops::OPSTATUS_STATE, ops::STATE_WRITING);
  EXPECT_EQ(progress().GetUpper(), 3);
  EXPECT_EQ(progress().GetPos(), 1);
  Send(ops::OPSTATUS_STEP, 0);
  Send(ops::OPSTATUS_STEP, 1);
  // Writing starts at 1, so block 0 gives 2 and block 1 gives 3, which is already the upper end.
  // Blocks 2 and 3 are capped there.
  EXPECT_EQ(progress().GetPos(), 3);  // full after two of four blocks
  Send(ops::OPSTATUS_STEP, 2);
  Send(ops::OPSTATUS_STEP, 3);
  EXPECT_EQ(progress().GetPos(), 3);
  // A failure after the check keeps the picture.
  Send(ops::OPSTATUS_STATE, ops::STATE_FAILED);
  EXPECT_EQ(f.bar.GetPane(2).GetText(true), "BM2");
  EXPECT_EQ(text(), "失败");
  EXPECT_EQ(progress().GetPos(), 0);
  EXPECT_EQ(tones, kFailure);
}

// A step stands for its block: the bar shows how far the operation has got,
// not how many steps arrived.
TEST_F(Handler, AStepPutsTheBarPastItsBlock) {
  Send(ops::OPSTATUS_STATE, ops::STATE_READING);  // 0..15 from 0
  Send(ops::OPSTATUS_STEP, 9);
  EXPECT_EQ(progress().GetPos(), 10);
  // The same block again leaves the bar in place, because the position is computed from the block
  // number and not added up.
  Send(ops::OPSTATUS_STEP, 9);
  EXPECT_EQ(progress().GetPos(), 10);
  Send(ops::OPSTATUS_STEP, 40);
  EXPECT_EQ(progress().GetPos(), 15);
  Send(ops::OPSTATUS_STATE, ops::STATE_WRITING);  // 0..3 from 1
  Send(ops::OPSTATUS_STEP, 0, 4);
  EXPECT_EQ(progress().GetPos(), 2);
  // Computed like the others, block -1 would put the bar back to 1. It stays at 2, so the event is
  // dropped.
  Send(ops::OPSTATUS_STEP, -1, 4);  // names no block
  EXPECT_EQ(progress().GetPos(), 2);
}

TEST_F(Handler, WithoutAProgressControlOnlyTheTextsChange) {
  // The style change takes the progress control away. The fixture's progress() dereferences that
  // pointer, so this test looks at the text and the tones alone.
  f.bar.GetPane(1).SetStyle(frame::SPS_TEXT);
  Send(ops::OPSTATUS_STATE, ops::STATE_READING);
  Send(ops::OPSTATUS_STEP, 0);
  Send(ops::OPSTATUS_STATE, ops::STATE_SUCCESS);
  EXPECT_EQ(text(), "成功");
  EXPECT_EQ(tones, kSuccess);
}

TEST(HandlerNoPanes, BeforeThePanesExistNothingHappens) {
  platform::fake::ScopedFakeDesktop desktop;
  frame::CPaneStatusBar bar;
  int tones = 0;
  frame::OpStatusHandler handler(bar, [] { return 0; }, [&](unsigned, unsigned) { ++tones; });
  // With panes this event would sound the two failure tones. CreateBar has not been called here,
  // and the event is answered with 0 and no sound.
  EXPECT_EQ(handler.OnOpStatus(ops::OpStatus::State(ops::STATE_FAILED)), 0);
  EXPECT_EQ(tones, 0);
}
