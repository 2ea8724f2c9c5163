// SPDX-License-Identifier: GPL-3.0-or-later
// tavro-virtual-programmer's command line: what it refuses before touching
// /dev/uhid (status 2), and what it says when /dev/uhid is not there to use
// (status 1). TAVRO_VPROG_UHID points it at a path of the test's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "common/ScratchFolder.h"

namespace tavro::test {
namespace {

namespace fs = std::filesystem;

// Runs the tavro-virtual-programmer program as a child process and checks its exit status, its
// output and what it leaves on disk. Each test goes through Run, which starts the program inside
// the fixture's scratch folder, so relative names such as chip.bin resolve there, and hands over
// the path that takes the place of /dev/uhid in the environment. Status 2 stands for a refused
// command line, 1 for a device or chip file that cannot be used, 0 for the help text. Where an
// ordinary file takes the device's place, its bytes are compared afterwards.
class VprogCommandLine : public ScratchFolderTest {
 protected:
  VprogCommandLine() : ScratchFolderTest("vprogcli") {}

  // Exit status; standard output and error into out and err.
  int Run(const std::string& args, const fs::path& uhid, std::string& out, std::string& err) {
    const fs::path o = dir / "out.txt", e = dir / "err.txt";
    // args goes into the shell line unquoted, so one string can carry several arguments; one that
    // contains ';' needs its own quotes, or the shell would end the command there. timeout stops a
    // program that keeps running after 20 seconds, with a status that none of the tests expects.
    const std::string cmd = "cd '" + dir.string() + "' && TAVRO_VPROG_UHID='" + uhid.string() + "' timeout 20 '" +
                            std::string(TAVRO_VPROG_PATH) + "' " + args + " >'" + o.string() + "' 2>'" +
                            e.string() + "' </dev/null";
    const int status = std::system(cmd.c_str());
    out = FileText(o);
    err = FileText(e);
    // std::system returns a wait status, not an exit code. The -1 for an abnormal end matches no
    // expected status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(VprogCommandLine, UsageErrorsExitTwoWithoutTouchingTheDevice) {
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      {"", "no programmer given"},
      {"--frobnicate 24C02", "unknown option '--frobnicate'"},
      {"24C99", "unknown chip '24C99' in SIM"},
      {"24C02,fail-at=0", "bad value for fail-at"},
      {"absent", "'absent' makes no programmer"},
      {"--count", "--count needs a number"},
      {"--count 0 24C02", "bad value for --count: '0'"},
      {"--count x 24C02", "bad value for --count: 'x'"},
      {"--count 2 24C02:chip.bin", "needs {n} in the chip file's name"},
      {"--count 2 24C02:c{n}.bin 24C04", "from one SIM"},
      {"24C02:a.bin 24C16:a.bin", "two programmers on one chip file ('a.bin')"},
      {"'24C02:a.bin;24C16:a.bin'", "two programmers on one chip file ('a.bin')"},  // --simulate's list
      {"'24C02;24C04,socket=s.txt'", "socket= is for the in-process simulator"},
      {"--log", "--log needs a file name"},
  };
  // An existing, ordinary file: whatever went wrong, no byte is written to it.
  const fs::path decoy = dir / "decoy";
  PutFile(decoy, Pattern(100));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string out, err;
    EXPECT_EQ(Run(c.args, decoy, out, err), 2);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_NE(err.find("Try 'tavro-virtual-programmer --help'."), std::string::npos) << err;
    EXPECT_EQ(out, "");
  }
  EXPECT_EQ(FileBytes(decoy), Pattern(100));
}

TEST_F(VprogCommandLine, AMissingUhidDeviceSaysToLoadTheModule) {
  // Well-formed command lines, the file-less --count among them.
  for (const char* args : {"--count 2 --foreign 24C16:chip{n}.bin", "--count 3 none", "24C02 24C128,ident=0x10"}) {
    SCOPED_TRACE(args);
    std::string out, err;
    EXPECT_EQ(Run(args, dir / "uhid", out, err), 1);
    EXPECT_EQ(err, "tavro-virtual-programmer: " + (dir / "uhid").string() +
                       " is missing (load the kernel module: modprobe uhid)\n");
    EXPECT_EQ(out, "");
  }
  // chip{n}.bin in the first command line gives chip1.bin for n = 1: a run that fails for want of
  // the device leaves no chip file behind.
  EXPECT_FALSE(fs::exists(dir / "chip1.bin"));
}

TEST_F(VprogCommandLine, APathThatIsNoCharacterDeviceGetsNoEvent) {
  const fs::path file = dir / "uhid";
  PutFile(file, Pattern(64));
  std::string out, err;
  EXPECT_EQ(Run("24C02", file, out, err), 1);
  EXPECT_NE(err.find("is not the kernel's uhid device"), std::string::npos) << err;
  EXPECT_EQ(FileBytes(file), Pattern(64));
}

TEST_F(VprogCommandLine, AnUnreadableChipFileIsNamed) {
  // A folder under the chip file's name exists but cannot be read as a file, even by root, whom
  // permission bits would not stop.
  fs::create_directories(dir / "chip.bin");
  std::string out, err;
  // The uhid path is missing here too, yet the chip file is what must be reported.
  EXPECT_EQ(Run("24C02:chip.bin", dir / "uhid", out, err), 1);
  EXPECT_NE(err.find("cannot read chip file 'chip.bin'"), std::string::npos) << err;
}

TEST_F(VprogCommandLine, HelpShowsTheSyntax) {
  std::string out, err;
  EXPECT_EQ(Run("--help", dir / "uhid", out, err), 0);
  for (const char* part : {"[--count N] [--foreign] [--log FILE] SIM...",
                           "CHIP[:FILE][,fail-at=N][,unplug-at=N][,ident=CODE][,latency-us=N][,write-protect]",
                           "ready N /dev/hidrawK", "unplugged N", "DEVICE KIND RNUM LEN"})
    EXPECT_NE(out.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace tavro::test
