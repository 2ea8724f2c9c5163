// SPDX-License-Identifier: GPL-3.0-or-later
// tavro-cli as a running process: stopped by a real signal in the middle of
// a slow simulated transfer, two processes on one and on two programmers,
// pipes, output errors, list and --device. The tool's -v transfer lines are
// the progress marker the test waits for, so no step depends on timing.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ScratchFolder.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t n, unsigned seed) {
  Bytes v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 13 + seed) ^ (i >> 6));
  return v;
}

// A started tool: its stderr is read line by line; stdout goes to a file.
struct Child {
  pid_t pid = -1;
  std::FILE* err = nullptr;
  std::string seen;

  // Reads stderr until a line holding text has come; false at its end.
  bool WaitFor(const std::string& text, int count = 1) {
    char line[512];
    int n = 0;
    while (std::fgets(line, sizeof line, err) != nullptr) {
      seen += line;
      if (std::string(line).find(text) != std::string::npos && ++n == count) return true;
    }
    return false;
  }
  // Waits for the end; the exit status, 128 + signal when killed.
  int Finish() {
    char buf[4096];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, err)) > 0) seen.append(buf, got);
    std::fclose(err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

class CliRun : public test::ScratchFolderTest {
 protected:
  CliRun() : ScratchFolderTest("clirun") {}

  static void Put(const fs::path& p, const Bytes& b) { test::PutFile(p, b); }
  static Bytes Get(const fs::path& p) { return test::FileBytes(p); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Starts the tool in the test folder, stdin from /dev/null, signals at
  // their default (a shell's background job would ignore SIGINT).
  Child Start(const std::vector<std::string>& args) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
      ::dup2(fds[1], 2);
      ::close(fds[0]);
      ::close(fds[1]);
      const int in = ::open("/dev/null", O_RDONLY);
      ::dup2(in, 0);
      const int out = ::open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::unsetenv("TAVRO_SIMULATE");
      std::vector<char*> argv{const_cast<char*>(TAVRO_CLI_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(TAVRO_CLI_PATH, argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    c.err = ::fdopen(fds[0], "r");
    return c;
  }

  // Runs a shell line in the test folder; the exit status and stderr.
  int Shell(const std::string& line, std::string* err = nullptr) {
    const std::string cmd = "cd '" + dir.string() + "' && env -u TAVRO_SIMULATE T='" +
                            std::string(TAVRO_CLI_PATH) + "' sh -c '" + line + "' 2>stderr.txt";
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir / "stderr.txt");
    if (err) err->assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(dir / "stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// "stopped after N of M bytes ..." -> N
long StoppedAfter(const std::string& err) {
  const std::size_t at = err.find("stopped after ");
  return at == std::string::npos ? -1 : std::atol(err.c_str() + at + 14);
}

struct StopCase {
  const char* command;  // "write in.bin", ...
  int signal;
  int exitStatus;
  const char* says;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.command << " / " << c.signal; }

class CliStop : public CliRun, public ::testing::WithParamInterface<StopCase> {};

// A real signal to the running tool while the 24C128 is being worked on
// (50 ms a transfer): the tool stops at the next block, counts exactly the
// blocks done, keeps the output file, leaves no temporary file.
TEST_P(CliStop, StopsAtTheNextBlockAndSaysWhatWasDone) {
  const StopCase c = GetParam();
  const Bytes chip = Pattern(16384, 1), file = Pattern(16384, 2);
  Put(P("chip.bin"), chip);
  // verify compares equal bytes, so that only the signal ends it.
  Put(P("in.bin"), std::string(c.command).rfind("verify", 0) == 0 ? chip : file);
  Put(P("out.bin"), {1, 2, 3});
  std::vector<std::string> args{"--simulate=24C128:chip.bin,latency-us=50000", "-v"};
  for (std::string word, rest = c.command; !rest.empty();) {
    const std::size_t sp = rest.find(' ');
    args.push_back(rest.substr(0, sp));
    rest = sp == std::string::npos ? "" : rest.substr(sp + 1);
  }
  Child t = Start(args);
  // Past identification, the check and the chip report: the eighth data
  // report is under way.
  ASSERT_TRUE(t.WaitFor("feature report 2", 8)) << t.seen;
  ::kill(t.pid, c.signal);
  const int status = t.Finish();
  EXPECT_EQ(status, c.exitStatus) << t.seen;
  EXPECT_NE(t.seen.find(c.says), std::string::npos) << t.seen;
  EXPECT_NE(t.seen.find("of 16384 bytes"), std::string::npos) << t.seen;
  const long done = StoppedAfter(t.seen);
  ASSERT_GT(done, 0) << t.seen;
  ASSERT_LT(done, 16384) << t.seen;
  EXPECT_EQ(Get(P("out.bin")), (Bytes{1, 2, 3}));
  const std::string cmd = c.command;
  if (cmd.rfind("write", 0) == 0 || cmd == "erase") {
    // Exactly the blocks said were written are on the chip, the rest as before.
    Bytes want = cmd == "erase" ? Bytes(16384, 0xFF) : file;
    std::copy(chip.begin() + done, chip.end(), want.begin() + done);
    EXPECT_EQ(Get(P("chip.bin")), want);
  } else {
    EXPECT_EQ(Get(P("chip.bin")), chip);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"chip.bin", "in.bin", "out.bin", "stdout.txt"}));
  if (cmd.find("--json") != std::string::npos) {
    // The object gives the same count as ranges.
    std::ifstream in(dir / "stdout.txt");
    const std::string object{std::istreambuf_iterator<char>(in), {}};
    const std::string verb = cmd.rfind("erase", 0) == 0 ? "erased" : "written";
    EXPECT_NE(object.find("\"" + verb + "\":{\"start\":0,\"end\":" + std::to_string(done - 1) + "},\"not_" + verb +
                          "\":{\"start\":" + std::to_string(done) + ",\"end\":16383}}"),
              std::string::npos)
        << object;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CliStop,
    ::testing::Values(StopCase{"write in.bin", SIGINT, 130, "written; the chip is partly written"},
                      StopCase{"write in.bin", SIGTERM, 143, "written; the chip is partly written"},
                      StopCase{"erase", SIGHUP, 129, "erased; the chip is partly erased"},
                      StopCase{"write --json in.bin", SIGINT, 130, "written; the chip is partly written"},
                      StopCase{"read out.bin", SIGINT, 130, "read; out.bin was not written"},
                      StopCase{"read out.bin", SIGTERM, 143, "read; out.bin was not written"},
                      StopCase{"verify in.bin", SIGINT, 130, "compared"}));

// The second Ctrl+C ends the tool at once: within the transfer of a whole
// second the first one waits for, before any summary.
TEST_F(CliRun, ASecondCtrlCEndsAtOnce) {
  Child t = Start({"--simulate=24C02:chip.bin,latency-us=1000000", "-v", "erase"});
  ASSERT_TRUE(t.WaitFor("feature report")) << t.seen;
  ::kill(t.pid, SIGINT);
  ASSERT_TRUE(t.WaitFor("Ctrl+C again")) << t.seen;
  ::kill(t.pid, SIGINT);
  EXPECT_EQ(t.Finish(), 130) << t.seen;
  EXPECT_EQ(t.seen.find("stopped"), std::string::npos) << t.seen;
}

// Two processes on one programmer: the second is told it is busy (exit 1)
// and sends nothing; the chip holds the first one's data only.
TEST_F(CliRun, ASecondProcessOnTheSameProgrammerIsBusy) {
  Put(P("chip.bin"), Pattern(2048, 1));
  Put(P("a.bin"), Pattern(2048, 2));
  Put(P("b.bin"), Pattern(2048, 3));
  Child first = Start({"--simulate=24C16:chip.bin,latency-us=20000", "-v", "write", "a.bin"});
  ASSERT_TRUE(first.WaitFor("feature report 2", 2)) << first.seen;
  std::string err;
  for (const char* cmd : {"write b.bin", "read c.bin", "identify"}) {
    SCOPED_TRACE(cmd);
    EXPECT_EQ(Shell(std::string("\"$T\" --simulate=24C16:chip.bin -v ") + cmd, &err), 1) << err;
    EXPECT_NE(err.find("busy"), std::string::npos) << err;
    EXPECT_EQ(err.find("feature report"), std::string::npos) << "no transfer at all: " << err;
  }
  // list shows it as busy, and it is there: exit 0, also with --json.
  EXPECT_EQ(Shell("\"$T\" --simulate=24C16:chip.bin list >l.txt; s=$?; grep -q \"opened: no (busy\" l.txt && exit $s", &err),
            0)
      << err;
  EXPECT_EQ(Shell("\"$T\" --simulate=24C16:chip.bin --json list >l.txt; s=$?; grep -q \"busy\" l.txt && exit $s", &err),
            0)
      << err;
  EXPECT_EQ(first.Finish(), 0) << first.seen;
  EXPECT_EQ(Get(P("chip.bin")), Pattern(2048, 2));
  EXPECT_FALSE(fs::exists(P("c.bin")));
  // Free again once the first has ended.
  EXPECT_EQ(Shell("\"$T\" --simulate=24C16:chip.bin verify a.bin", &err), 0) << err;
}

// Two programmers (one simulated programmer per process), two processes at
// once: both succeed, each on its own chip.
TEST_F(CliRun, TwoProcessesOnTwoProgrammersRunAtOnce) {
  Put(P("a.bin"), Pattern(2048, 4));
  Put(P("b.bin"), Pattern(2048, 5));
  Child one = Start({"--simulate=24C16:chip1.bin,latency-us=10000", "-v", "--device", "sim:programmer",
                     "write", "a.bin"});
  Child two = Start({"--simulate=24C16:chip2.bin,latency-us=10000", "-v", "--device", "1", "write", "b.bin"});
  ASSERT_TRUE(one.WaitFor("feature report 2", 3)) << one.seen;
  ASSERT_TRUE(two.WaitFor("feature report 2", 3)) << two.seen;
  EXPECT_EQ(one.Finish(), 0) << one.seen;
  EXPECT_EQ(two.Finish(), 0) << two.seen;
  EXPECT_EQ(Get(P("chip1.bin")), Pattern(2048, 4));
  EXPECT_EQ(Get(P("chip2.bin")), Pattern(2048, 5));
}

struct ShellCase {
  const char* line;  // $T is the tool
  int status;
  const char* says;  // in stderr ("" for nothing to look for)
};

void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.line; }

class CliShell : public CliRun, public ::testing::WithParamInterface<ShellCase> {};

TEST_P(CliShell, StatusAndMessage) {
  const ShellCase c = GetParam();
  Put(P("chip.bin"), Pattern(2048, 7));
  std::string err;
  EXPECT_EQ(Shell(c.line, &err), c.status) << err;
  EXPECT_NE(err.find(c.says), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliShell,
    ::testing::Values(
        // Pipes: - is standard output and input; /dev/stdout and a FIFO are streams.
        ShellCase{"\"$T\" --simulate=24C16:chip.bin read - | cmp - chip.bin", 0, "成功"},
        ShellCase{"\"$T\" --simulate=24C16:chip.bin read /dev/stdout | cmp - chip.bin", 0, "成功"},
        ShellCase{"\"$T\" --simulate=24C16:chip.bin read /dev/stdout >o.bin && cmp o.bin chip.bin", 0, "成功"},
        ShellCase{"mkfifo f && { cat f >o.bin & } && \"$T\" --simulate=24C16:chip.bin read f && wait && "
                  "cmp o.bin chip.bin && test -p f", 0, "成功"},
        ShellCase{"head -c 100 chip.bin | \"$T\" --simulate=24C16:c2.bin write - && cmp -n 100 c2.bin chip.bin",
                  0, "standard input holds 100 bytes"},
        ShellCase{"\"$T\" --simulate=24C16:chip.bin verify - <chip.bin", 0, "equals the file"},
        ShellCase{"\"$T\" --simulate=24C16:chip.bin verify - </dev/zero", 5, "more than 2048 bytes"},
        ShellCase{"\"$T\" --simulate=24C16:chip.bin read /dev/full", 1, "No space left"},
        // Output errors are failures, one line each.
        ShellCase{"\"$T\" --simulate=24C16:chip.bin identify >/dev/full", 1, "standard output"},
        ShellCase{"\"$T\" --simulate=24C16 list >/dev/full", 1, "standard output"},
        ShellCase{"\"$T\" --help >/dev/full", 1, "standard output"},
        // A read-only target is refused, though the folder may be written.
        ShellCase{"cp chip.bin ro.bin && chmod 444 ro.bin && chmod 777 . && "
                  "$(test $(id -u) = 0 && echo setpriv --reuid=65534 --regid=65534 --clear-groups) \"$T\" --simulate=24C16 read ro.bin; s=$?; cmp -s ro.bin chip.bin && exit $s",
                  1, "Permission denied"},
        // The small points.
        ShellCase{"\"$T\" --simulate=24C16:chip.bin --chip AUTO identify", 0, ""},
        ShellCase{"\"$T\" --simulate=24C16:chip.bin --chip 24C16 --chip 24C16 identify", 2, "--chip given twice"},
        ShellCase{"\"$T\" --simulate=24C16 --simulate=24C02 identify", 2, "--simulate given twice"},
        ShellCase{"\"$T\" --simulate=24C16 --device 1 --device 1 identify", 2, "--device given twice"},
        ShellCase{": >empty.bin && \"$T\" --simulate=24C16:chip.bin write empty.bin", 2,
                  "empty.bin is empty; nothing was written ('erase' blanks the chip)"},
        ShellCase{"\"$T\" --simulate=24C16:chip.bin verify /proc/self/status", 5, "holds"},
        ShellCase{"\"$T\" --simulate=24C16:chip.bin verify chip.bin", 0,
                  "the chip equals the file in all 2048 bytes"},
        ShellCase{"\"$T\" --simulate=24C16:chip.bin,fail-at=30 read backup.bin", 1, "backup.bin was not written"},
        // Programmers by path or number.
        ShellCase{"\"$T\" --simulate=24C16 list | grep -qx \"1: sim:programmer\"", 0, ""},
        ShellCase{"\"$T\" --simulate=24C16 --device sim:programmer identify", 0, ""},
        ShellCase{"\"$T\" --simulate=24C16 --device 2 identify", 3, "no programmer 2"},
        ShellCase{"\"$T\" --simulate=24C16 --device /dev/hidraw99 identify", 3, "通信失败"},
        // A path that is no programmer: named, with what it is.
        ShellCase{"\"$T\" --simulate=24C16 --device /etc/passwd identify", 3,
                  "通信失败 (no programmer found at /etc/passwd: a regular file, not a HID device)"},
        ShellCase{"\"$T\" --device /etc/passwd identify", 3,
                  "通信失败 (no programmer found at /etc/passwd: a regular file, not a HID device)"},
        ShellCase{"\"$T\" --simulate=24C16 --device ./nowhere identify", 3,
                  "no programmer found at ./nowhere: no such file or device"},
        ShellCase{"mkdir d && \"$T\" --simulate=24C16 --device d read out.bin", 3,
                  "no programmer found at d: a folder, not a device"},
        ShellCase{"\"$T\" --simulate=absent list", 3, "looked at 0 HID interfaces"},
        ShellCase{"\"$T\" -v --simulate=24C16:chip.bin identify", 0, "hid: get  feature report 1"}));

// A standard output that cannot be written (a full disk): the run fails
// with the output error's status, 1, and says so in one line, whatever
// result it could not deliver.
TEST_F(CliRun, AFailedStandardOutputIsOneLineAndStatusOne) {
  Put(P("chip.bin"), Pattern(2048, 7));
  Put(P("other.bin"), Pattern(2048, 8));
  for (const char* line : {"\"$T\" --simulate=24C16:chip.bin read - >/dev/full",
                           "\"$T\" --simulate=24C16:chip.bin read --format ihex - >/dev/full",
                           "\"$T\" --simulate=24C16:chip.bin verify --all other.bin >/dev/full",
                           "\"$T\" --simulate=24C16:chip.bin verify other.bin >/dev/full",
                           "\"$T\" --simulate=24C16:chip.bin --json verify other.bin >/dev/full",
                           "\"$T\" --simulate=24C16:chip.bin checksum >/dev/full"}) {
    SCOPED_TRACE(line);
    std::string err;
    EXPECT_EQ(Shell(line, &err), 1) << err;
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = err.find("standard output", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << err;
  }
  // A failure before the output keeps its own status.
  std::string err;
  EXPECT_EQ(Shell("\"$T\" --simulate=absent identify >/dev/full", &err), 3) << err;
}

// A narrow terminal gets a bar that fits: no line of the progress wraps.
TEST_F(CliRun, TheProgressBarFitsAFortyColumnTerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  Put(P("chip.bin"), Pattern(2048, 7));
  const std::string cmd = "cd '" + dir.string() + "' && env -u TAVRO_SIMULATE timeout 60 script -qec \"stty cols 40; '" +
                          std::string(TAVRO_CLI_PATH) + "' --simulate=24C16:chip.bin read out.bin\" /dev/null >screen.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(dir / "screen.txt", std::ios::binary);
  const std::string shown{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(shown.find("100% 128/128"), std::string::npos) << shown;
  std::size_t widest = 0;
  for (std::size_t at = 0; at < shown.size();) {
    const std::size_t end = std::min(shown.find('\r', at), shown.find('\n', at));
    const std::string piece = shown.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::size_t cols = 0;
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const unsigned char ch = static_cast<unsigned char>(piece[i]);
      if ((ch & 0xC0) != 0x80) cols += ch >= 0xE0 ? 2 : 1;
    }
    if (piece.find("正在读取") != std::string::npos) widest = std::max(widest, cols);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  EXPECT_GT(widest, 0u) << shown;
  EXPECT_LT(widest, 40u) << shown;
}

// The installed bash completion offers the commands, options, chip names in
// the case begun, --simulate's values, and files (names with spaces, folders)
// where the FILE stands: after options and after "--" too. Each line is
// given as readline splits it ("=" is a word of its own); run with
// bash-completion loaded when it is installed, as a user's shell has it, and
// without.
TEST_F(CliRun, BashCompletesCommandsOptionsChipsAndFiles) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  const std::string file = std::string(TAVRO_SOURCE_DIR) + "/packaging/completion/tavro-cli";
  const std::string full = "/usr/share/bash-completion/bash_completion";
  const struct {
    const char* line;
    const char* words;   // COMP_WORDS in bash's syntax, the raw words
    const char* offers;  // COMPREPLY, sorted, joined with |
    bool files;          // completed as file names
    bool withBashCompletion = true;
  } cases[] = {
      {"tavro-cli ver", "tavro-cli ver", "verify", false},
      {"tavro-cli --de", "tavro-cli --de", "--device", false},
      {"tavro-cli --format i", "tavro-cli --format i", "ihex", false},
      {"tavro-cli ch", "tavro-cli ch", "checksum", false},
      {"tavro-cli --chip 24C1", "tavro-cli --chip 24C1", "24C128|24C16", false},
      {"tavro-cli --chip 24c1", "tavro-cli --chip 24c1", "24c128|24c16", false},
      {"tavro-cli --chip=24c6", "tavro-cli --chip = 24c6", "24c64", false},
      {"tavro-cli --simulate=24c0", "tavro-cli --simulate = 24c0", "24c02|24c04|24c08", false},
      {"tavro-cli --simulate=ab", "tavro-cli --simulate = ab", "absent", false},
      {"tavro-cli --simulate=24C16,fa", "tavro-cli --simulate = 24C16,fa", "24C16,fail-at=", false},
      {"tavro-cli read chip.b", "tavro-cli read chip.b", "chip.bin", true},
      {"tavro-cli write my", "tavro-cli write my", "my file.bin", true},
      // The word as typed, backslash and all (bash-completion's own
      // function leaves that to readline, which only a terminal runs).
      {"tavro-cli write my\\ f", "tavro-cli write 'my\\ f'", "my file.bin", true, false},
      {"tavro-cli verify su", "tavro-cli verify su", "sub", true},
      {"tavro-cli verify sub/", "tavro-cli verify sub/", "sub/inner.bin", true},
      {"tavro-cli read --format ihex ch", "tavro-cli read --format ihex ch", "chip.bin", true},
      {"tavro-cli write -V ch", "tavro-cli write -V ch", "chip.bin", true},
      {"tavro-cli --simulate=24C16 read ch", "tavro-cli --simulate = 24C16 read ch", "chip.bin", true},
      {"tavro-cli read -- -da", "tavro-cli read -- -da", "-dash.bin", true},
      {"tavro-cli read x.bin --j", "tavro-cli read x.bin --j", "--json", false},
      {"tavro-cli read x.bin ch", "tavro-cli read x.bin ch", "", false},
  };
  Put(P("chip.bin"), {1});
  Put(P("my file.bin"), {1});
  Put(P("-dash.bin"), {1});
  fs::create_directory(P("sub"));
  Put(P("sub/inner.bin"), {1});
  for (const bool withBashCompletion : {false, true}) {
    if (withBashCompletion && !fs::exists(full)) continue;
    for (const auto& c : cases) {
      if (withBashCompletion && !c.withBashCompletion) continue;
      SCOPED_TRACE(std::string(c.line) + (withBashCompletion ? " (bash-completion)" : ""));
      // compopt works only inside a completion readline runs: recorded here.
      std::ofstream(dir / "complete.sh")
          << (withBashCompletion ? ". '" + full + "'\n" : std::string()) << ". '" << file << "'\n"
          << "compopt() { echo \"$@\" >>opts.txt; }\n"
          << "COMP_LINE=$(cat line.txt); COMP_POINT=${#COMP_LINE}\n"
          << "COMP_WORDS=(" << c.words << "); COMP_CWORD=$((${#COMP_WORDS[@]}-1))\n"
          << "_tavro_cli\n"
          << "printf '%s\\n' \"${COMPREPLY[@]}\" | sed '/^$/d' | sort -u | paste -sd'|'\n";
      std::ofstream(dir / "line.txt") << c.line;
      fs::remove(dir / "opts.txt");
      const std::string cmd = "cd '" + dir.string() + "' && bash complete.sh >out.txt 2>&1";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
      std::ifstream in(dir / "out.txt");
      std::string got;
      std::getline(in, got);
      EXPECT_EQ(got, c.offers);
      std::ifstream opts(dir / "opts.txt");
      const std::string set{std::istreambuf_iterator<char>(opts), {}};
      if (c.files) {
        EXPECT_NE(set.find("-o filenames"), std::string::npos) << set;
      }
    }
  }
}

}  // namespace
}  // namespace tavro
#endif
