// SPDX-License-Identifier: GPL-3.0-or-later
// tavro-cli on a terminal: the erase question and the progress bar. Runs the
// tool under script(1), which gives it a pseudo-terminal; skipped without it.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavro {
namespace {

namespace fs = std::filesystem;

// Drives the tool on a pseudo-terminal and checks what only a terminal brings out: the erase
// question and the progress bar. Before each test SetUp makes a private folder with a 1024-byte
// chip.bin full of 'A'. RunOnTerminal then runs one command line there, feeds it the typed answer
// and captures the screen. Tests judge a run by its exit status, the captured text and, where the
// chip should stay or change, the bytes that Chip() reads back.
class CliTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    static std::atomic<int> n{0};
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for tests within one process.
    dir = fs::path(TAVRO_TEST_TMP) / ("cli-tty-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "chip.bin", std::ios::binary) << std::string(1024, 'A');
  }
  void TearDown() override {
    // GTEST_SKIP leaves SetUp before dir is set, yet TearDown still runs, so an empty dir means
    // there is nothing to remove.
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Runs the tool on a terminal with answer typed in (and env set); returns
  // the exit status and puts what the terminal showed into shown.
  int RunOnTerminal(const std::string& args, const std::string& answer, std::string& shown,
                    const std::string& env = "") {
    const std::string tool = "'" + std::string(TAVRO_CLI_PATH) + "' " + args;
    // The answer passes through the shell's printf, so "n\\n" in a test arrives as n and a
    // newline. script's -e hands back the tool's own exit status, and timeout ends a run that
    // waits for more input.
    const std::string cmd = "cd '" + dir.string() + "' && printf '" + answer +
                            "' | env -u TAVRO_SIMULATE " + env + " timeout 60 script -qec \"" + tool +
                            "\" /dev/null >screen.txt 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir / "screen.txt", std::ios::binary);
    shown.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Chip() {
    std::ifstream in(dir / "chip.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir;
};

TEST_F(CliTerminal, EraseAsksOnceAndNoKeepsTheChip) {
  std::string shown;
  EXPECT_EQ(RunOnTerminal("--simulate=24C08:chip.bin erase", "n\\n", shown), 1) << shown;
  EXPECT_NE(shown.find("您确认要擦除数据吗?"), std::string::npos) << shown;
  EXPECT_EQ(Chip(), std::string(1024, 'A'));
}

TEST_F(CliTerminal, EraseAfterYesShowsProgressToTheEnd) {
  std::string shown;
  EXPECT_EQ(RunOnTerminal("--simulate=24C08:chip.bin erase", "y\\n", shown), 0) << shown;
  EXPECT_NE(shown.find("正在写入"), std::string::npos) << shown;
  // A write block is 64 bytes, so 1024 bytes make 16 steps.
  EXPECT_NE(shown.find("100% 16/16"), std::string::npos) << shown;
  EXPECT_EQ(Chip(), std::string(1024, '\xFF'));
}

TEST_F(CliTerminal, YesSkipsTheQuestionAndReadShowsItsBar) {
  std::string shown;
  EXPECT_EQ(RunOnTerminal("--simulate=24C08:chip.bin --yes erase", "", shown), 0) << shown;
  EXPECT_EQ(shown.find("您确认要擦除数据吗?"), std::string::npos) << shown;
  EXPECT_EQ(RunOnTerminal("--simulate=24C08:chip.bin read out.bin", "", shown), 0) << shown;
  EXPECT_NE(shown.find("正在读取"), std::string::npos) << shown;
  // Reads go in 16-byte blocks, so the same 1024 bytes take 64 steps.
  EXPECT_NE(shown.find("100% 64/64"), std::string::npos) << shown;
}

// Under an English locale the question and the progress are English too.
TEST_F(CliTerminal, AnEnglishLocaleAsksAndCountsInEnglish) {
  const std::string english = "LANGUAGE=en LC_ALL=en_US.UTF-8";
  std::string shown;
  EXPECT_EQ(RunOnTerminal("--simulate=24C08:chip.bin erase", "n\\n", shown, english), 1) << shown;
  EXPECT_NE(shown.find("Do you really want to erase the data? (erase the whole 24C08?) [y/N]"), std::string::npos)
      << shown;
  EXPECT_EQ(RunOnTerminal("--simulate=24C08:chip.bin erase", "y\\n", shown, english), 0) << shown;
  EXPECT_NE(shown.find("Writing ["), std::string::npos) << shown;
  EXPECT_NE(shown.find("100% 16/16"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Success (success: 24C08, 1024 bytes erased)"), std::string::npos) << shown;
  // Chinese text in UTF-8 has bytes of 0x80 and up only, so one untranslated character fails here.
  for (char c : shown) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << shown;
}

}  // namespace
}  // namespace tavro
#endif
