// SPDX-License-Identifier: GPL-3.0-or-later
// The fault matrix (tests/faults/FaultMatrix.h) through the operations
// library: each operation run as a front end runs it — the check, then the
// worker — against a simulated programmer with one fault, on the smallest
// and the largest chip. Checked: the verdict, the notifications, the image
// (a read's output), the chip file, that nothing was retried, and that an
// unplugged programmer stays gone.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#if defined(_WIN32)
#include <process.h>
#define TAVRO_TEST_PID ::_getpid()
#else
#include <unistd.h>
#define TAVRO_TEST_PID ::getpid()
#endif

#include "TestHost.h"
#include "faults/FaultMatrix.h"
#include "ops/Operations.h"

namespace tavro::test {
namespace {

namespace fs = std::filesystem;
using faults::Fault;
using faults::Op;
using faults::Verdict;

std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + seed + (i >> 8) * 13);
  return v;
}

fs::path ChipFile() {
  static std::atomic<int> n{0};
  const fs::path dir = fs::path(TAVRO_TEST_TMP) / "ops";
  fs::create_directories(dir);
  fs::path p = dir / ("matrix-" + std::to_string(TAVRO_TEST_PID) + "-" + std::to_string(n++) + ".bin");
  fs::remove(p);
  return p;
}

std::vector<std::uint8_t> Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

OpKind KindOf(Op op) {
  switch (op) {
    case Op::Read: return OpKind::Read;
    case Op::Verify: return OpKind::Verify;
    case Op::Write: return OpKind::Write;
    case Op::Erase: return OpKind::Erase;
  }
  return OpKind::Read;
}

int StateOf(Op op) {
  return op == Op::Read ? ops::STATE_READING : op == Op::Verify ? ops::STATE_VERIFYING : ops::STATE_WRITING;
}

CheckVerdict CheckVerdictOf(Verdict v) {
  switch (v) {
    case Verdict::TransferFailed: return CheckVerdict::TransferFailed;
    case Verdict::HardwareError: return CheckVerdict::HardwareError;
    case Verdict::NotRecognised: return CheckVerdict::NotRecognised;
  }
  return CheckVerdict::Passed;
}

// The check makes two transfers (identification) before the worker's chip report.
constexpr int kCheckTransfers = 2;

class OpsFaultMatrix : public OpsFixture,
                       public ::testing::WithParamInterface<std::tuple<faults::Case, int>> {};

TEST_P(OpsFaultMatrix, EndsInItsVerdictAndTheChipHoldsWhatWasDone) {
  const auto& [c, type] = GetParam();
  const std::uint32_t cap = ChipTable[type].capacity();
  const faults::Layout layout{kCheckTransfers, faults::BlockCount(c.op, cap)};
  const fs::path file = ChipFile();
  const auto chipBefore = Pattern(cap, 1);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(chipBefore.data()), cap);
  SimInstall sim(std::string(ChipTable[type].name) + ":" + file.string() + faults::SimOption(c.row, layout));
  Select(type);
  // A verify of the chip's own bytes: only the fault can make it fail.
  host.image = c.op == Op::Verify ? chipBefore : Pattern(cap, 9);
  const auto imageBefore = host.image;

  const CheckResult check = ops::CheckChipDetailed(host);
  std::optional<WorkerReport> report;
  if (check.verdict == CheckVerdict::Passed) report = ops::RunJob(host, ops::MakeJob(host, KindOf(c.op)));
  host.dispatcher.Pump();

  if (faults::WorkerRuns(c.row, layout)) {
    EXPECT_EQ(check.verdict, CheckVerdict::Passed);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->outcome, WorkerOutcome::TransferFailed);
    // One step per block done, then one failure post and the commands back.
    std::vector<Rec> want{{Call::Sent, ops::OPSTATUS_LINK, ops::LINK_PRESENT}};
    const auto worker = WorkerCalls(StateOf(c.op), faults::BlocksDone(c.row, layout), ops::STATE_FAILED);
    want.insert(want.end(), worker.begin(), worker.end());
    EXPECT_EQ(host.Calls(), want);
    EXPECT_TRUE(host.commandsEnabled);
    if (c.op == Op::Write || c.op == Op::Erase) {
      // How far it got: the blocks acknowledged, and whether a block's own
      // transfer failed (not the chip report before them).
      EXPECT_EQ(report->bytesDone, std::uint32_t(faults::BlocksDone(c.row, layout)) * 64);
      EXPECT_EQ(report->failedBlock, faults::StruckTransfer(c.row.at, layout) > std::uint64_t(layout.before + 1));
    }
  } else {
    EXPECT_FALSE(report.has_value()) << "the worker ran after a refused check";
    EXPECT_EQ(check.verdict, CheckVerdictOf(c.row.verdict));
    if (c.row.verdict == Verdict::TransferFailed) {
      EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Sent, ops::OPSTATUS_LINK, ops::LINK_PRESENT},
                                                {Call::Posted, ops::OPSTATUS_STATE, ops::STATE_FAILED}}));
    }
  }
  // The output: a failed read leaves the image alone.
  EXPECT_EQ(host.image, imageBefore);
  EXPECT_EQ(host.replaced, 0);
  // The chip: exactly the blocks done before the fault.
  EXPECT_EQ(Contents(file), faults::ChipAfter(c.op, c.row, layout, chipBefore, imageBefore));
  if (c.row.fault == Fault::FailAt) {
    EXPECT_EQ(sim->FeatureTransferCount(), faults::StruckTransfer(c.row.at, layout));  // nothing retried
  }
  EXPECT_EQ(sim->OpenHandleCount(), 0u);
  if (c.row.fault == Fault::UnplugAt) {
    host.Clear();
    EXPECT_EQ(ops::CheckChipDetailed(host).verdict, CheckVerdict::Absent);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OpsFaultMatrix, ::testing::Combine(::testing::ValuesIn(faults::Cases()), ::testing::Values(0, 6)),
    [](const ::testing::TestParamInfo<std::tuple<faults::Case, int>>& info) {
      return faults::CaseName(std::get<0>(info.param)) + std::string(ChipTable[std::get<1>(info.param)].name);
    });

}  // namespace
}  // namespace tavro::test
