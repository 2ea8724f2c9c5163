// SPDX-License-Identifier: GPL-3.0-or-later
// A programmer another process runs an operation on: the operations end
// with the failure outcome (1,5), never the absence (0,2), and send nothing.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestHost.h"
#include "device/DeviceChoice.h"
#include "ops/Operations.h"

namespace tavro::test {
namespace {

namespace fs = std::filesystem;

// A child process that holds the simulated programmer of chip file open
// until the pipe to it closes.
class OtherProcess {
 public:
  explicit OtherProcess(const std::string& sim) {
    int ready[2], hold[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(hold), 0);
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      SimInstall other(sim);
      const auto h = other->Open(device::sim::SimProgrammer::kPath);
      const char ok = h != device::sim::kInvalidHandle ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(hold[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    m_release = hold[1];
    char ok = 0;
    EXPECT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    ::close(ready[0]);
  }
  ~OtherProcess() {
    ::close(m_release);
    int status;
    ::waitpid(m_pid, &status, 0);
  }

 private:
  pid_t m_pid = -1;
  int m_release = -1;
};

class Busy : public OpsFixture {
 protected:
  void SetUp() override {
    OpsFixture::SetUp();
    chip = fs::path(TAVRO_TEST_TMP) / ("busy-" + std::to_string(::getpid()) + ".bin");
    std::ofstream(chip, std::ios::binary) << std::string(512, 'A');
  }
  void TearDown() override { fs::remove(chip); }
  fs::path chip;
};

TEST_F(Busy, EveryStepEndsWithTheFailureOutcome) {
  const std::string sim = "24C04:" + chip.string();
  OtherProcess other(sim);
  SimInstall mine(sim);
  Select(1);
  EXPECT_EQ(ops::CheckChipDetailed(host).verdict, ops::CheckVerdict::Absent);
  EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Posted, ops::OPSTATUS_STATE, ops::STATE_FAILED}}));
  host.Clear();
  EXPECT_EQ(ops::AutoSelect(host), ops::AutoSelectResult::Absent);
  EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Enable, 0},
                                            {Call::Posted, ops::OPSTATUS_STATE, ops::STATE_FAILED},
                                            {Call::Enable, 1}}));
  host.Clear();
  const ops::WorkerReport r = ops::WriteThreadProc(host, 1, 512, std::vector<std::uint8_t>(512, 0));
  EXPECT_EQ(r.outcome, ops::WorkerOutcome::Absent);
  EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Posted, ops::OPSTATUS_STATE, ops::STATE_FAILED},
                                            {Call::Enable, 1}}));
  EXPECT_EQ(mine->FeatureTransferCount(), 0u);
  std::ifstream in(chip, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(512, 'A'));
}

// The lock is the process's: its own handles share it, and once the other
// process is gone the programmer is free and shows what that one wrote.
TEST_F(Busy, OwnHandlesShareTheLockAndItIsFreedWithTheOtherProcess) {
  const std::string sim = "24C04:" + chip.string();
  SimInstall mine(sim);
  {
    OtherProcess other(sim);
    device::ProgrammerHold hold;
    EXPECT_EQ(hold.Acquire(), device::DeviceResult::Busy);
    EXPECT_EQ(hold.BusyPath(), device::sim::SimProgrammer::kPath);
    std::ofstream(chip, std::ios::binary) << std::string(512, 'B');  // as if it wrote
  }
  device::ProgrammerHold hold;
  ASSERT_EQ(hold.Acquire(), device::DeviceResult::Ok);
  const auto second = mine->Open(device::sim::SimProgrammer::kPath);
  EXPECT_NE(second, device::sim::kInvalidHandle) << "a process's own handles never refuse each other";
  mine->Close(second);
  EXPECT_EQ(mine->Memory(), std::vector<std::uint8_t>(512, 'B'));
}

}  // namespace
}  // namespace tavro::test
#endif
