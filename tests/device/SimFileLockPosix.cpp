// SPDX-License-Identifier: GPL-3.0-or-later
// The chip file's lock between processes when the file is not there yet:
// this process holds the simulated programmer open, tavro-cli is the other.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/ScratchFolder.h"
#include "device/sim/SimProgrammer.h"

namespace tavro::test {
namespace {

namespace fs = std::filesystem;
using device::sim::SimProgrammer;

class SimFileLock : public ScratchFolderTest {
 protected:
  SimFileLock() : ScratchFolderTest("simlock") {}

  std::unique_ptr<SimProgrammer> Sim(const std::string& text) {
    device::sim::SimSetup setup;
    std::string error;
    EXPECT_TRUE(device::sim::ParseSimSetup(text, setup, error)) << error;
    auto sim = SimProgrammer::Create(setup, error);
    EXPECT_NE(sim, nullptr) << error;
    return sim;
  }

  // Exit status of tavro-cli with args; its standard error into err.
  int Cli(const std::string& args, std::string& err) {
    const fs::path errFile = dir / "stderr.txt";
    const std::string cmd = "cd '" + dir.string() + "' && env -u TAVRO_SIMULATE '" +
                            std::string(TAVRO_CLI_PATH) + "' " + args + " >/dev/null 2>'" +
                            errFile.string() + "' </dev/null";
    const int status = std::system(cmd.c_str());
    err = FileText(errFile);
    fs::remove(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Two writers on a chip that has no file yet: the second is told the
// programmer is busy and touches nothing, whatever it was asked to do, until
// the first has closed; the file then holds one writer's bytes only.
TEST_F(SimFileLock, AChipFileNotMadeYetIsLockedFromTheOpen) {
  const fs::path chip = dir / "chip.bin";
  PutFile(dir / "a.bin", Pattern(256, 1));
  auto sim = Sim("24C02:" + chip.string());
  device::sim::OpenFailure why = device::sim::OpenFailure::Gone;
  const auto handle = sim->Open(SimProgrammer::kPath, &why);
  ASSERT_NE(handle, device::sim::kInvalidHandle);
  ASSERT_FALSE(fs::exists(chip)) << "the open makes no file";

  std::string err;
  for (const char* cmd : {"write a.bin", "erase", "read b.bin"}) {
    SCOPED_TRACE(cmd);
    EXPECT_EQ(Cli("--simulate=24C02:chip.bin " + std::string(cmd), err), 1) << err;
    EXPECT_NE(err.find("busy"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(chip)) << "the other process made the file";
  }
  EXPECT_FALSE(fs::exists(dir / "b.bin"));

  sim->Close(handle);
  EXPECT_EQ(Cli("--simulate=24C02:chip.bin write a.bin", err), 0) << err;
  EXPECT_EQ(FileBytes(chip), Pattern(256, 1));
}

}  // namespace
}  // namespace tavro::test
