// SPDX-License-Identifier: GPL-3.0-or-later
// The operations against the simulated programmer: notification sequences,
// block numbers, progress counts, failures, identification classes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#if defined(_WIN32)
#include <process.h>
#define TAVRO_TEST_PID ::_getpid()
#else
#include <unistd.h>
#define TAVRO_TEST_PID ::getpid()
#endif

#include "device/Programmer.h"
#include "ops/Operations.h"
#include "TestHost.h"

using namespace tavro::device;
using namespace tavro::device::sim;
using namespace tavro::ops;

namespace tavro::test {
namespace {

namespace fs = std::filesystem;

// Multiplying by 7 repeats after 256 bytes, so the (i >> 8) * 13 term is what sets one 256-byte
// page apart from the next: with seed 1, byte 0 is 1 and byte 256 is 14. Without it a block read
// from or written to the wrong page could still compare equal. Two seeds that differ below 256
// give a different byte at each index, which the write and verify tests rely on.
std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed = 1) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + seed + (i >> 8) * 13);
  return v;
}

// Returns a path at which no file exists yet; the caller creates it if the simulated chip is to
// start with known bytes. The counter separates calls within one process.
fs::path TempFile(const std::string& stem) {
  static std::atomic<int> n{0};
  fs::path dir = fs::path(TAVRO_TEST_TMP) / "ops";
  fs::create_directories(dir);
  // The process id too: test processes started in the same millisecond
  // share a random seed.
  fs::path p = dir / (stem + "-" + std::to_string(TAVRO_TEST_PID) + "-" +
                      std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      std::to_string(n++) + ".bin");
  fs::remove(p);
  return p;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// SimInstall opens the same path.
void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

std::string Name(int type) { return std::string(ChipTable[type].name); }

class Ops : public OpsFixture {};

// The parameter is a row index into ChipTable; a capacity is 256 << index, so the tests derive
// their block counts from it instead of listing them.
class OpsPerChip : public Ops, public ::testing::WithParamInterface<int> {};

// Reading goes in blocks of 16 bytes, with one step posted for each: 16 steps on the 256-byte
// chip, 1024 on the 16384-byte one. The image is replaced once, with the full capacity, not block
// by block.
TEST_P(OpsPerChip, ReadDeliversTheChipWithOneStepPerBlock) {
  const int t = GetParam();
  const std::uint32_t cap = ChipTable[t].capacity();
  const auto file = TempFile("read");
  WriteBytes(file, Pattern(cap));
  SimInstall sim(Name(t) + ":" + file.string());
  Select(t);

  const auto rep = ops::ReadThreadProc(host, ops::g_chipType, ops::g_chipCapacity);
  EXPECT_EQ(rep.outcome, WorkerOutcome::Success);
  EXPECT_EQ(host.Calls(), WorkerCalls(ops::STATE_READING, int(cap / 16), ops::STATE_SUCCESS,
                                      {{Call::Replace, int(cap)}}));
  EXPECT_EQ(host.image, Pattern(cap));
  host.dispatcher.Pump();
  EXPECT_TRUE(host.commandsEnabled);

  // One chip report goes out first, with the type in its byte 1, and then one feature report is
  // fetched per block. For 256 bytes that makes 1 + 16 = 17 transfers, so an extra or repeated
  // transfer fails the size check.
  const auto log = sim->Transfers();
  ASSERT_EQ(log.size(), 1 + cap / 16);
  EXPECT_EQ(log[0].kind, device::sim::SimTransfer::Kind::SetFeature);
  EXPECT_EQ(log[0].bytes.size(), device::CHIP_REPORT_LENGTH);
  EXPECT_EQ(log[0].bytes[1], t);
  EXPECT_EQ(log.back().kind, device::sim::SimTransfer::Kind::GetFeature);
  EXPECT_EQ(sim->OpenHandleCount(), 0u);
}

TEST_P(OpsPerChip, VerifyOfTheSameBytesSucceeds) {
  const int t = GetParam();
  const std::uint32_t cap = ChipTable[t].capacity();
  const auto file = TempFile("verify");
  WriteBytes(file, Pattern(cap));
  SimInstall sim(Name(t) + ":" + file.string());
  Select(t);
  host.image = Pattern(cap);
  host.image.resize(cap + 100, 0x11);  // a paste made it longer: only cap bytes count

  // MakeJob cuts the image to the chip's capacity, so the worker never sees the 100 extra bytes
  // and host.image itself stays long.
  const WorkerJob job = MakeJob(host, OpKind::Verify);
  ASSERT_EQ(job.image.size(), cap);
  const auto rep = ops::RunJob(host, job);
  EXPECT_EQ(rep.outcome, WorkerOutcome::Success);
  EXPECT_EQ(host.Calls(), WorkerCalls(ops::STATE_VERIFYING, int(cap / 16), ops::STATE_SUCCESS));
  EXPECT_EQ(sim->OpenHandleCount(), 0u);
}

// Writing goes in blocks of 64 bytes, a quarter as many steps as a read: 4 on the 256-byte chip.
// The image is 64 bytes too long, exactly one block, so a worker that went by the image's size
// would send one more report than the log allows.
TEST_P(OpsPerChip, WriteSendsEveryBlockByNumberAndStopsAtCapacity) {
  const int t = GetParam();
  const std::uint32_t cap = ChipTable[t].capacity();
  SimInstall sim(Name(t));
  Select(t);
  host.image = Pattern(cap + 64, 5);  // longer than the chip: the tail is not written

  const auto rep = ops::RunJob(host, ops::MakeJob(host, OpKind::Write));
  EXPECT_EQ(rep.outcome, WorkerOutcome::Success);
  EXPECT_EQ(host.Calls(), WorkerCalls(ops::STATE_WRITING, int(cap / 64), ops::STATE_SUCCESS));
  const auto mem = sim->Memory();
  EXPECT_EQ(mem, std::vector<std::uint8_t>(host.image.begin(), host.image.begin() + cap));

  const auto log = sim->Transfers();
  ASSERT_EQ(log.size(), 1 + cap / 64);
  // Index 0 of the log is the chip report, so block b sits at 1 + b. The block number travels in
  // one byte; the largest chip has 16384 / 64 = 256 blocks, numbered 0 to 255, which just fits.
  for (std::uint32_t b = 0; b < cap / 64; ++b) {
    ASSERT_EQ(log[1 + b].bytes.size(), device::DATA_REPORT_LENGTH);
    EXPECT_EQ(log[1 + b].bytes[0], device::REPORT_ID_DATA);
    EXPECT_EQ(log[1 + b].bytes[1], b & 0xFF) << "block " << b;
  }
}

// An erase is shown as a write: the same state and the same 64-byte steps. Chip and image start
// with different patterns, neither of them blank, so the final 0xFF bytes can only come from the
// erase, and an image that was touched would show.
TEST_P(OpsPerChip, EraseFillsTheChipWithFFAndLeavesTheImage) {
  const int t = GetParam();
  const std::uint32_t cap = ChipTable[t].capacity();
  const auto file = TempFile("erase");
  WriteBytes(file, Pattern(cap));
  SimInstall sim(Name(t) + ":" + file.string());
  Select(t);
  host.image = Pattern(cap, 9);

  const auto rep = ops::RunJob(host, ops::MakeJob(host, OpKind::Erase));
  EXPECT_EQ(rep.outcome, WorkerOutcome::Success);
  EXPECT_EQ(host.Calls(), WorkerCalls(ops::STATE_WRITING, int(cap / 64), ops::STATE_SUCCESS));
  EXPECT_EQ(sim->Memory(), std::vector<std::uint8_t>(cap, 0xFF));
  EXPECT_EQ(host.image, Pattern(cap, 9));
}

TEST_P(OpsPerChip, AutoSelectMovesListTypeAndImageToTheChipFound) {
  const int t = GetParam();
  SimInstall sim(Name(t));
  // Start from a type other than the one installed, so that the selection has to move for each
  // parameter.
  Select(t == 1 ? 0 : 1);
  host.image = Pattern(64);

  EXPECT_EQ(ops::AutoSelect(host), AutoSelectResult::Selected);
  // The order matters to a front end: commands are off before the programmer is looked for, the
  // list and type have moved before success is posted, and commands come back last.
  const std::vector<Rec> want{{Call::Enable, 0},       {Call::Sent, ops::OPSTATUS_LINK, ops::LINK_PRESENT},
                              {Call::SetSelection, t}, {Call::SetType, t},
                              {Call::Posted, ops::OPSTATUS_STATE, ops::STATE_SUCCESS}, {Call::Enable, 1}};
  EXPECT_EQ(host.Calls(), want);
  EXPECT_EQ(ops::g_chipType, t);
  EXPECT_EQ(ops::g_chipCapacity, ChipTable[t].capacity());
  // The old 64-byte image is dropped for a blank one of the new chip's size, so no bytes meant for
  // another chip remain.
  EXPECT_EQ(host.image, std::vector<std::uint8_t>(ChipTable[t].capacity(), 0xFF));
  EXPECT_EQ(sim->OpenHandleCount(), 0u);
}

// A passed check reports only that the programmer is present. It posts no state, because the
// worker that follows announces its own.
TEST_P(OpsPerChip, CheckPassesSilentlyOnTheSelectedChip) {
  const int t = GetParam();
  SimInstall sim(Name(t));
  Select(t);
  const auto r = ops::CheckChipDetailed(host);
  EXPECT_EQ(r.verdict, CheckVerdict::Passed);
  EXPECT_EQ(r.chipFound, t);
  EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Sent, ops::OPSTATUS_LINK, ops::LINK_PRESENT}}));
  EXPECT_EQ(sim->OpenHandleCount(), 0u);
}

// Range leaves out its upper end, so the types are 0 to CHIP_TYPE_COUNT - 1. The chip's name
// becomes the test's suffix, which must be unique and alphanumeric for GoogleTest.
INSTANTIATE_TEST_SUITE_P(AllChips, OpsPerChip, ::testing::Range(0, CHIP_TYPE_COUNT),
                         [](const auto& info) { return Name(info.param); });

// Transfer faults and identification answers against each operation are
// the fault matrix (FaultMatrixTest.cpp).

TEST_F(Ops, EveryWorkerWithNoProgrammerOnlyPostsAbsenceAndBeeps) {
  SimInstall sim("absent");
  Select(3);
  for (ops::OpKind k : {OpKind::Read, OpKind::Verify, OpKind::Write, OpKind::Erase, OpKind::WriteVerify,
                        OpKind::BlankCheck}) {
    // The recorded calls pile up otherwise, and each kind is compared with a full sequence.
    host.Clear();
    EXPECT_EQ(ops::RunJob(host, ops::MakeJob(host, k)).outcome, WorkerOutcome::Absent);
    // Even a worker that never got a programmer gives the commands back; without that last call
    // the front end would stay disabled.
    auto want = AbsentCalls();
    want.push_back({Call::Enable, 1});
    EXPECT_EQ(host.Calls(), want);
  }
}

// The check gives only the absence notices, while auto-select wraps the same notices in its own
// disabling and enabling of the commands. Neither may change the image or the selected type.
TEST_F(Ops, CheckAndAutoSelectWithNoProgrammer) {
  SimInstall sim("absent");
  Select(1);
  EXPECT_EQ(ops::CheckChipDetailed(host).verdict, CheckVerdict::Absent);
  EXPECT_EQ(host.Calls(), AbsentCalls());
  host.Clear();
  host.image = Pattern(512);
  EXPECT_EQ(ops::AutoSelect(host), AutoSelectResult::Absent);
  auto want = AbsentCalls();
  want.insert(want.begin(), {Call::Enable, 0});
  want.push_back({Call::Enable, 1});
  EXPECT_EQ(host.Calls(), want);
  EXPECT_EQ(host.image, Pattern(512));
  EXPECT_EQ(ops::g_chipType, 1);
}

// Identification classes, for the check (its verdict, nothing shown) and
// auto-select (posts).
struct IdentCase {
  // The simulator's description: a chip name, then options after commas. ident= replaces the
  // identification code that the chip would answer with.
  const char* sim;
  CheckVerdict check;
  AutoSelectResult autoResult;
  // The state auto-select posts, as its number: 4 is success, 6 not recognised, 7 hardware error.
  int autoPost;
};

// GoogleTest finds this by argument-dependent lookup and prints the description; without it a
// failing case would be shown as raw bytes.
void PrintTo(const IdentCase& c, std::ostream* os) { *os << c.sim; }

class OpsIdent : public Ops, public ::testing::WithParamInterface<IdentCase> {};

TEST_P(OpsIdent, CheckGivesItsVerdictAndAutoSelectPostsItsState) {
  const auto c = GetParam();
  SimInstall sim(c.sim);
  // The 24C04 is selected throughout, so the 24C16 case is a valid chip but the wrong one: the
  // check refuses it, while auto-select moves to it.
  Select(1);
  host.image = Pattern(512);

  const auto r = ops::CheckChipDetailed(host);
  EXPECT_EQ(r.verdict, c.check);
  EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Sent, 0, 1}}));
  EXPECT_EQ(sim->OpenHandleCount(), 0u);

  host.Clear();
  EXPECT_EQ(ops::AutoSelect(host), c.autoResult);
  const std::vector<Rec> calls = host.Calls();
  ASSERT_GE(calls.size(), 3u);
  // The last call is the re-enabling of the commands, so the state is the one before it. This
  // holds both for the short failing sequence and for the longer one that also moves the
  // selection; the size check above keeps the index in range.
  EXPECT_EQ(calls[calls.size() - 2], (Rec{Call::Posted, ops::OPSTATUS_STATE, c.autoPost}));
  if (c.autoResult != AutoSelectResult::Selected) {
    EXPECT_EQ(host.image, Pattern(512));
    EXPECT_EQ(ops::g_chipType, 1);
    EXPECT_EQ(host.selection, 1);
  }
}

// The codes lie on the edges of the valid range 1 to 7: 0 is a hardware error, as is an empty
// programmer, and 8, 0x80 and 0xFF are not recognised.
INSTANTIATE_TEST_SUITE_P(
    Classes, OpsIdent,
    ::testing::Values(
        IdentCase{"none", ops::CheckVerdict::HardwareError, AutoSelectResult::HardwareError, 7},
        IdentCase{"24C04,ident=0", ops::CheckVerdict::HardwareError, AutoSelectResult::HardwareError, 7},
        IdentCase{"24C04,ident=0x80", ops::CheckVerdict::NotRecognised, AutoSelectResult::NotRecognised, 6},
        IdentCase{"24C04,ident=8", ops::CheckVerdict::NotRecognised, AutoSelectResult::NotRecognised, 6},
        IdentCase{"24C04,ident=0xFF", ops::CheckVerdict::NotRecognised, AutoSelectResult::NotRecognised, 6},
        IdentCase{"24C16", ops::CheckVerdict::WrongChip, AutoSelectResult::Selected, 4}));

TEST_F(Ops, CheckTransferFailurePostsFailure) {
  // Identification takes two transfers and fail-at counts from 1, so these two descriptions strike
  // each of them once.
  for (const char* s : {"24C04,fail-at=1", "24C04,fail-at=2"}) {
    SimInstall sim(s);
    Select(1);
    EXPECT_EQ(ops::CheckChipDetailed(host).verdict, CheckVerdict::TransferFailed);
    EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Sent, 0, 1}, {Call::Posted, 1, 5}}));
    host.Clear();
  }
}

TEST_F(Ops, AutoSelectTransferFailurePostsFailureAndKeepsEverything) {
  for (const char* s : {"24C16,fail-at=1", "24C16,fail-at=2"}) {
    SimInstall sim(s);
    Select(1);
    host.image = Pattern(512);
    EXPECT_EQ(ops::AutoSelect(host), AutoSelectResult::TransferFailed);
    // There is no SetSelection or SetType between the calls: a failed identification moves
    // nothing, yet the commands are still given back.
    EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Enable, 0}, {Call::Sent, 0, 1},
                                              {Call::Posted, 1, 5}, {Call::Enable, 1}}));
    EXPECT_EQ(host.image, Pattern(512));
    EXPECT_EQ(ops::g_chipType, 1);
  }
}

// The first transfer carries the type selected at the time, here 2, but the result comes from the
// chip's answer, type 5. Auto-select therefore works whatever was selected before.
TEST_F(Ops, IdentificationCarriesTheSelectedTypeAndTheAnswerWins) {
  SimInstall sim("24C64");
  Select(2);
  EXPECT_EQ(ops::AutoSelect(host), AutoSelectResult::Selected);
  EXPECT_EQ(sim->Transfers().at(0).bytes.at(1), 2);
  EXPECT_EQ(ops::g_chipType, 5);
}

// Finding the type that is already selected is no shortcut: the image is replaced by a blank one
// just as after a change.
TEST_F(Ops, AutoSelectOnTheSelectedTypeStillDropsTheImage) {
  SimInstall sim("24C04");
  Select(1);
  host.image = Pattern(512);
  EXPECT_EQ(ops::AutoSelect(host), AutoSelectResult::Selected);
  EXPECT_EQ(host.image, std::vector<std::uint8_t>(512, 0xFF));
}

TEST_F(Ops, VerifyStopsAtTheFirstDifferingBlock) {
  struct Case {
    int type;
    std::uint32_t offset;
    int steps;
  };
  // A middle byte, the last byte of the smallest and of the largest chip, and the first byte of a
  // block. Steps count only blocks that matched: offset 5 * 16 + 3 = 83 lies in block 5, so blocks
  // 0 to 4 are posted and then the failure.
  for (Case c : {Case{0, 5 * 16 + 3, 5}, Case{0, 255, 15}, Case{6, 16383, 1023}, Case{6, 5 * 16, 5}}) {
    const std::uint32_t cap = ChipTable[c.type].capacity();
    const auto file = TempFile("diff");
    WriteBytes(file, Pattern(cap));
    SimInstall sim(Name(c.type) + ":" + file.string());
    Select(c.type);
    host.image = Pattern(cap);
    host.image[c.offset] ^= 0x5A;
    const auto rep = ops::RunJob(host, ops::MakeJob(host, OpKind::Verify));
    EXPECT_EQ(rep.outcome, WorkerOutcome::Difference);
    EXPECT_EQ(host.Calls(), WorkerCalls(ops::STATE_VERIFYING, c.steps, ops::STATE_FAILED));
    ASSERT_TRUE(rep.difference.has_value());
    EXPECT_EQ(rep.difference->address, c.offset);
    // Expected is the image's byte and found is the chip's; the address is the exact byte, not the
    // start of its block.
    EXPECT_EQ(rep.difference->expected, host.image[c.offset]);
    EXPECT_EQ(rep.difference->found, Pattern(cap)[c.offset]);
    // The chip report, the matching blocks and the differing one: 1 + 5 + 1 = 7 for offset 83.
    // Nothing is read after the difference.
    EXPECT_EQ(sim->FeatureTransferCount(), std::uint64_t(1 + c.steps + 1));
  }
}

// Write and verify: the write's blocks, "正在回读" sent, the read's blocks,
// then one verdict; only a chip that took every byte succeeds.
TEST_F(Ops, WriteVerifyReadsBackAndFailsOnAWriteProtectedChip) {
  struct Case {
    int type;
    bool protect;
  };
  for (Case c : {Case{0, false}, Case{4, false}, Case{0, true}, Case{4, true}}) {
    SCOPED_TRACE(c.type * 10 + c.protect);
    const std::uint32_t cap = ChipTable[c.type].capacity();
    const auto file = TempFile("write-verify");
    WriteBytes(file, Pattern(cap, 3));
    SimInstall sim(Name(c.type) + ":" + file.string() + (c.protect ? ",write-protect" : ""));
    Select(c.type);
    // Seeds 3 and 8 differ at each byte, so a protected chip, which keeps its old contents, must
    // already differ at address 0.
    host.image = Pattern(cap, 8);
    const auto rep = ops::RunJob(host, ops::MakeJob(host, OpKind::WriteVerify));
    const int wblocks = int(cap / 64), rblocks = int(cap / 16);
    std::vector<Rec> want{{Call::Sent, OPSTATUS_LINK, LINK_PRESENT}, {Call::Sent, OPSTATUS_STATE, STATE_WRITING}};
    for (int k = 0; k < wblocks; ++k) want.push_back({Call::Posted, OPSTATUS_STEP, k});
    want.push_back({Call::Sent, OPSTATUS_STATE, STATE_READING_BACK});
    // The protected chip kept its old bytes: the first block read back differs.
    for (int k = 0; k < (c.protect ? 0 : rblocks); ++k) want.push_back({Call::Posted, OPSTATUS_STEP, k});
    want.push_back({Call::Posted, OPSTATUS_STATE, c.protect ? STATE_FAILED : STATE_SUCCESS});
    want.push_back({Call::Enable, 1});
    EXPECT_EQ(host.Calls(), want);
    // bytesDone counts the bytes whose transfers were accepted, not those the chip kept, so it is
    // the full capacity even on the protected chip. Only the read-back tells the two apart.
    EXPECT_EQ(rep.bytesDone, cap);
    // A chip report starts the read-back, as it starts every read.
    const auto log = sim->Transfers();
    // For 256 bytes the log holds the chip report at 0, the data reports at 1 to 4 and the second
    // chip report at 5. The size must also leave room for at least one block read after it.
    ASSERT_GT(log.size(), 1u + wblocks + 1u);
    EXPECT_EQ(log[1 + wblocks].bytes.at(0), device::REPORT_ID_CHIP);
    if (c.protect) {
      EXPECT_EQ(rep.outcome, WorkerOutcome::Difference);
      ASSERT_TRUE(rep.difference.has_value());
      EXPECT_EQ(rep.difference->address, 0u);
      EXPECT_EQ(rep.difference->expected, Pattern(cap, 8)[0]);
      EXPECT_EQ(rep.difference->found, Pattern(cap, 3)[0]);
      EXPECT_EQ(sim->Memory(), Pattern(cap, 3));
    } else {
      EXPECT_EQ(rep.outcome, WorkerOutcome::Success);
      EXPECT_FALSE(rep.difference.has_value());
      EXPECT_EQ(sim->Memory(), Pattern(cap, 8));
    }
    EXPECT_EQ(sim->OpenHandleCount(), 0u);
  }
}

TEST_F(Ops, WriteVerifyThatFailsToWriteReadsNothingBack) {
  SimInstall sim("24C02,fail-at=4");  // the chip report, two blocks, then the third fails
  Select(0);
  host.image = Pattern(256);
  const auto rep = ops::RunJob(host, ops::MakeJob(host, OpKind::WriteVerify));
  EXPECT_EQ(rep.outcome, WorkerOutcome::TransferFailed);
  EXPECT_TRUE(rep.failedBlock);
  // Two steps and then the failure: STATE_READING_BACK is never sent, so the read-back starts only
  // after a complete write.
  EXPECT_EQ(host.Calls(), WorkerCalls(STATE_WRITING, 2, STATE_FAILED));
}

// The blank check reads the chip, leaves the image, and judges every byte.
TEST_F(Ops, BlankCheckJudgesTheChipAndKeepsTheImage) {
  // The address made other than 0xFF; 512: none.
  for (std::uint32_t changed : {0u, 511u, 300u, 512u}) {
    SCOPED_TRACE(changed);
    std::vector<std::uint8_t> chip(512, 0xFF);
    if (changed < 512) chip[changed] = 0x7E;
    const auto file = TempFile("blank");
    WriteBytes(file, chip);
    SimInstall sim("24C04:" + file.string());
    Select(1);
    host.image = Pattern(512, 4);
    // The outcome is Success for a chip that is not blank too: it says that the job ran to its
    // end, and the verdict is in the posted state. All 512 / 16 = 32 steps come even when byte 0
    // already differs, and the report hands back the whole chip.
    const auto rep = ops::RunJob(host, ops::MakeJob(host, OpKind::BlankCheck));
    EXPECT_EQ(rep.outcome, WorkerOutcome::Success);
    EXPECT_EQ(host.Calls(), WorkerCalls(STATE_READING, 32, changed < 512 ? STATE_NOT_BLANK : STATE_BLANK));
    EXPECT_EQ(rep.chip, chip);
    EXPECT_EQ(host.image, Pattern(512, 4));
  }
}

// The desktop's verify reads on past the first difference, posting nothing
// more, and hands back the whole chip.
TEST_F(Ops, AWholeChipVerifyHandsBackEveryByteWithTheSameNotices) {
  for (std::uint32_t offset : {3u, 16383u}) {
    const std::uint32_t cap = ChipTable[6].capacity();
    const auto file = TempFile("whole");
    WriteBytes(file, Pattern(cap));
    SimInstall sim(Name(6) + ":" + file.string());
    Select(6);
    host.image = Pattern(cap);
    host.image[offset] ^= 0x5A;
    ops::WorkerJob job = ops::MakeJob(host, OpKind::Verify);
    // MakeJob does not know about this choice, so it is set on the job before the run.
    job.wholeChip = true;
    const auto rep = ops::RunJob(host, job);
    EXPECT_EQ(rep.outcome, WorkerOutcome::Difference);
    // Steps stop at the difference although the reading goes on: offset 3 gives none, offset 16383
    // gives 1023. The transfers below are 1 + 1024 in both cases.
    const int steps = static_cast<int>(offset / 16);
    EXPECT_EQ(host.Calls(), WorkerCalls(ops::STATE_VERIFYING, steps, ops::STATE_FAILED));
    EXPECT_EQ(rep.difference->address, offset);
    EXPECT_EQ(rep.chip, Pattern(cap));
    EXPECT_EQ(sim->FeatureTransferCount(), std::uint64_t(1 + cap / 16));
    host.Clear();
  }
}

TEST_F(Ops, EraseOfA24C04ThenReadGives512FF) {
  const auto file = TempFile("erase-read");
  WriteBytes(file, Pattern(512));
  SimInstall sim("24C04:" + file.string());
  Select(1);
  host.image = Pattern(512);
  ASSERT_EQ(ops::RunJob(host, ops::MakeJob(host, OpKind::Erase)).outcome, WorkerOutcome::Success);
  const auto log = sim->Transfers();
  // The chip report and 512 / 64 = 8 data reports. The loop starts at 1 to pass over the chip
  // report, and the 64 data bytes of each report begin after its first 4 bytes.
  ASSERT_EQ(log.size(), 9u);
  for (std::size_t i = 1; i < log.size(); ++i)
    EXPECT_EQ(std::vector<std::uint8_t>(log[i].bytes.begin() + 4, log[i].bytes.end()),
              std::vector<std::uint8_t>(64, 0xFF));
  // The image still holds the pattern here, so the 0xFF bytes compared next must have come from
  // the chip.
  ASSERT_EQ(ops::RunJob(host, ops::MakeJob(host, OpKind::Read)).outcome, WorkerOutcome::Success);
  EXPECT_EQ(host.image, std::vector<std::uint8_t>(512, 0xFF));
  // The chip file persisted the erase.
  std::ifstream in(file, std::ios::binary);
  // The simulator is still installed at this point, so the file must have been brought up to date
  // during the erase and not when the simulator goes away.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, std::vector<char>(512, char(0xFF)));
}

TEST_F(Ops, WriteCopyIsTakenAtStartAndShortImageIsPaddedWithFF) {
  SimInstall sim("24C02");
  Select(0);
  host.image = Pattern(100);
  const WorkerJob job = MakeJob(host, OpKind::Write);
  host.image.assign(256, 0x00);  // edits after the start do not reach the chip
  ASSERT_EQ(ops::RunJob(host, job).outcome, WorkerOutcome::Success);
  // The job holds the 100 bytes given and 156 of 0xFF, so the end of the chip is written as blank
  // rather than left as it was.
  auto want = Pattern(100);
  want.resize(256, 0xFF);
  EXPECT_EQ(sim->Memory(), want);
}

TEST_F(Ops, StopTokenEndsTheWorkerAtABlockBoundary) {
  for (ops::OpKind k : {OpKind::Read, OpKind::Verify, OpKind::Write, OpKind::Erase, OpKind::WriteVerify,
                        OpKind::BlankCheck}) {
    SimInstall sim("24C128");
    Select(6);
    // Equal to the blank simulated chip, so the verify meets no difference before the stop does.
    host.image = std::vector<std::uint8_t>(16384, 0xFF);
    const auto before = host.image;
    std::stop_source stop;
    // The stop is requested from inside the notification for block 3, the fourth. The worker must
    // see it before starting another block, which makes the count below exact: 1 chip report + 4
    // blocks = 5 transfers.
    host.onCall = [&](const Rec& r) {
      if (r == Rec{Call::Posted, ops::OPSTATUS_STEP, 3}) stop.request_stop();
    };
    const auto rep = ops::RunJob(host, ops::MakeJob(host, k), stop.get_token());
    // The callback refers to this iteration's stop source, which is destroyed at the end of the
    // loop body.
    host.onCall = nullptr;
    EXPECT_EQ(rep.outcome, WorkerOutcome::Stopped);
    // 1 is reading, 3 verifying and 2 writing; a write with verify is stopped here while still in
    // its writing half.
    const int state = k == OpKind::Read || k == OpKind::BlankCheck ? 1 : k == OpKind::Verify ? 3 : 2;
    std::vector<Rec> want{{Call::Sent, 0, 1}, {Call::Sent, 1, state}};
    for (int i = 0; i <= 3; ++i) want.push_back({Call::Posted, 2, i});
    EXPECT_EQ(host.Calls(), want);  // no final state, no re-enable
    EXPECT_EQ(sim->FeatureTransferCount(), 5u);
    EXPECT_EQ(sim->OpenHandleCount(), 0u);
    EXPECT_EQ(host.image, before);
    host.Clear();
  }
}

TEST_F(Ops, ConnectProgrammerSendsPresenceAndHandsOutTheHandle) {
  SimInstall sim("24C02");
  device::DeviceHandle h = device::INVALID_DEVICE_HANDLE;
  ASSERT_TRUE(ops::ConnectProgrammer(host, h));
  EXPECT_NE(h, device::INVALID_DEVICE_HANDLE);
  EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Sent, 0, 1}}));
  // The presence notice is sent, not posted: it has been handled without the dispatcher being
  // pumped.
  EXPECT_EQ(host.Handled(), (std::vector<Rec>{{Call::Sent, 0, 1}}));  // handled before return
  // On success the caller owns the handle and has to close it.
  HidDevice::Close(h);
}

// The int8_t cast turns codes of 0x80 and above negative, so 0x80 arrives as -128 and 0xFF as -1.
// Both fall outside 1 to 7 and are not recognised, as are 8 and 127.
TEST_F(Ops, ClassifyIdentReadsTheCodeAsSigned) {
  EXPECT_EQ(ops::ClassifyIdent(0), IdentClass::HardwareError);
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(ops::ClassifyIdent(std::int8_t(c)), IdentClass::Chip);
  for (int c : {8, 127, -128, -1}) EXPECT_EQ(ops::ClassifyIdent(std::int8_t(c)), IdentClass::NotRecognised);
}

TEST(ChipTableTest, NamesCapacitiesAndTheCapacityRule) {
  for (int t = 0; t < CHIP_TYPE_COUNT; ++t) {
    EXPECT_EQ(ChipTable[t].capacity(), 256u << t);
    // The progress maximum is the last block's index, not the number of blocks: 15 for reading and
    // 3 for writing on the 256-byte chip.
    EXPECT_EQ(ChipTable[t].readProgressMax(), int(ChipTable[t].capacity() / 16 - 1));
    EXPECT_EQ(ChipTable[t].writeProgressMax(), int(ChipTable[t].capacity() / 64 - 1));
    EXPECT_EQ(device::ChipTypeFromName(ChipTable[t].name), t);
    // Identification codes are one above the table's index, which leaves 0 free to mean no chip.
    EXPECT_EQ(device::ChipTypeFromIdent(std::uint8_t(t + 1)), t);
  }
  EXPECT_EQ(device::ChipTypeFromName("24c128"), 6);
  EXPECT_FALSE(device::ChipTypeFromName("24C256").has_value());
  EXPECT_FALSE(device::ChipTypeFromName("").has_value());
  // Cleared so that the 2048 expected below can only come from SelectChipType.
  ops::g_chipCapacity = 0;
  EXPECT_FALSE(device::ChipTypeFromIdent(0).has_value());
  EXPECT_FALSE(device::ChipTypeFromIdent(8).has_value());
  // Only the low byte counts: 0x103 selects type 3, whose capacity is 256 << 3 = 2048.
  ops::SelectChipType(0x103);  // low byte 3
  EXPECT_EQ(ops::g_chipType, 3);
  EXPECT_EQ(ops::g_chipCapacity, 2048u);
  ops::SelectChipType(7);  // no such row: the capacity stays
  EXPECT_EQ(ops::g_chipType, 7);
  EXPECT_EQ(ops::g_chipCapacity, 2048u);
  // A fresh image takes its size from g_chipCapacity, not from the type, so it is still 2048 bytes
  // with type 7 selected.
  EXPECT_EQ(ops::FreshImage(), std::vector<std::uint8_t>(2048, 0xFF));
}

}  // namespace
}  // namespace tavro::test
