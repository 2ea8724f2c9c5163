// SPDX-License-Identifier: GPL-3.0-or-later
// tavro-cli end to end through its binary, against the simulated programmer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "common/ScratchFolder.h"
#include "device/ChipTable.h"
#include "faults/FaultMatrix.h"

using namespace tavro::device;

namespace tavro {
namespace {

namespace fs = std::filesystem;

// The tool's lines follow the language of the environment: every run of
// this test program (and its children) gets the program's own texts unless
// a test sets a language itself.
const bool kOwnLanguage = [] {
#if defined(_WIN32)
  // On Windows an empty value removes the variable. This runs during static initialisation, before
  // main, so it is in place before the first test starts the tool.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) ::_putenv_s(name, "");
#else
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(name);
  ::setenv("LANG", "C.UTF-8", 1);
#endif
  return true;
}();

using test::Bytes;
using test::Pattern;

// What one run gave back. code stays -1 when there is no exit status to report, for example after
// a failed start or a timeout, and so cannot be taken for one of the tool's own.
struct Result {
  int code = -1;
  std::string out, err;
};

// Fixture for the tests below: each lays out files in its scratch folder, starts the tool through
// Run, then checks the status, both output streams and the files left behind. The two versions of
// Run fill the same Result, so the tests themselves need not know the platform.
class Cli : public test::ScratchFolderTest {
 protected:
  Cli() : ScratchFolderTest("cli") {}

  static void Put(const fs::path& p, const Bytes& b) { test::PutFile(p, b); }
  static Bytes Get(const fs::path& p) { return test::FileBytes(p); }
  static std::string Text(const fs::path& p) { return test::FileText(p); }

#if defined(_WIN32)
  // No POSIX shell on Windows: start the tool directly, in the test folder,
  // without TAVRO_SIMULATE, stdin from NUL, output into two files.
  Result Run(const std::string& args) {
    Result r;
    ::_putenv_s("TAVRO_SIMULATE", "");
    // The third member, TRUE, makes the handles inheritable. Without it the child could not use
    // them as its standard streams, even though CreateProcessW is told to pass handles on.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto open = [&](const fs::path& p, bool write) {
      return ::CreateFileW(p.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE in = open(L"NUL", false), out = open(P("stdout.txt"), true), err = open(P("stderr.txt"), true);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const fs::path exe = fs::path(TAVRO_CLI_PATH);
    // The program path is quoted because it may hold spaces. CreateProcessW may write into the
    // command line it is given, so this has to be a buffer of our own and not a constant.
    std::wstring line = L"\"" + exe.wstring() + L"\" " + fs::path(args).wstring();
    // Wine now and then fails a start with an internal error under load:
    // such a start (and only such) is tried again, a bounded number of times.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
      started = ::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &si,
                                 &pi) != 0;
      // An error other than the internal one would only repeat, so it ends the loop at once.
      if (!started && ::GetLastError() != ERROR_INTERNAL_ERROR) break;
      if (!started) std::fprintf(stderr, "tavro-cli start failed inside Wine (error 1359); again\n");
    }
    ::CloseHandle(in);
    ::CloseHandle(out);
    ::CloseHandle(err);
    EXPECT_TRUE(started) << "cannot start " << exe.string() << ": error " << ::GetLastError();
    if (started) {
      // After two minutes the run counts as a failure. The tool is killed and waited for, so that
      // it no longer holds its output files when they are read and removed below; r.code keeps its
      // -1.
      if (::WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "tavro-cli " << args << " did not finish";
        ::TerminateProcess(pi.hProcess, 255);
        ::WaitForSingleObject(pi.hProcess, 10000);
      } else {
        DWORD code = 0;
        if (::GetExitCodeProcess(pi.hProcess, &code)) r.code = static_cast<int>(code);
      }
      ::CloseHandle(pi.hThread);
      ::CloseHandle(pi.hProcess);
    }
    // Text-mode output ends its lines with CR LF here.
    auto lf = [](std::string t) {
      // Drops only the CR of each pair, so "a\r\n" becomes "a\n" and the expected texts can be the
      // same on both platforms. A CR that stands alone is kept.
      for (std::size_t at; (at = t.find("\r\n")) != std::string::npos;) t.erase(at, 1);
      return t;
    };
    r.out = lf(Text(P("stdout.txt")));
    r.err = lf(Text(P("stderr.txt")));
    // The capture files must go before Run returns, because Entries() counts what is in the folder
    // and tests expect only their own files there.
    fs::remove(P("stdout.txt"));
    fs::remove(P("stderr.txt"));
    return r;
  }
#else
  // Runs the tool in the test folder with stdin from /dev/null.
  Result Run(const std::string& args) {
    // TAVRO_SIMULATE is removed so that a value in the caller's environment cannot change a test.
    // args goes to the shell unquoted and is split into words there, so a file name with a space
    // would need its own quotes.
    const std::string cmd = "cd '" + dir.string() + "' && env -u TAVRO_SIMULATE '" +
                            std::string(TAVRO_CLI_PATH) + "' " + args +
                            " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(cmd.c_str());
    Result r;
    // A shell ended by a signal has no exit status, hence the -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Text(P("stdout.txt"));
    r.err = Text(P("stderr.txt"));
    fs::remove(P("stdout.txt"));
    fs::remove(P("stderr.txt"));
    return r;
  }
#endif

  // Counts the direct children of the test folder; a subfolder is one entry, whatever it holds.
  std::size_t Entries() const {
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  }
};

// The parameter is an index into device::ChipTable, so a chip added to the table is tested without
// a change here.
class CliPerChip : public Cli, public ::testing::WithParamInterface<int> {};

// One pass through the commands on a single chip file, where each step starts from what the last
// one left. The steps that later ones depend on use ASSERT, so a failure there stops the test
// instead of causing a string of misleading ones.
TEST_P(CliPerChip, ReadWriteVerifyEraseIdentify) {
  const int t = GetParam();
  const std::string name(device::ChipTable[t].name);
  const std::size_t cap = device::ChipTable[t].capacity();
  const std::string sim = "--simulate=" + name + ":chip.bin";
  Put(P("chip.bin"), Pattern(cap));

  auto r = Run(sim + " read out.bin");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get(P("out.bin")), Pattern(cap));
  EXPECT_NE(r.err.find("成功"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("正在读取"), std::string::npos) << "no progress bar off a terminal";

  // The chip's name and size are the result and go to stdout, compared whole; the outcome line
  // goes to stderr, where the read above looked for it.
  r = Run(sim + " identify");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, name + " (" + std::to_string(cap) + " bytes)\n");

  Put(P("in.bin"), Pattern(cap, 77));
  r = Run(sim + " --chip " + name + " write in.bin");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get(P("chip.bin")), Pattern(cap, 77));

  r = Run(sim + " verify in.bin");
  EXPECT_EQ(r.code, 0) << r.err;

  r = Run(sim + " erase");  // not a terminal: no question
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get(P("chip.bin")), Bytes(cap, 0xFF));

  // in.bin still holds the written pattern while the chip is now all 0xFF, so verify has to end
  // with 5, the status for a difference.
  r = Run(sim + " verify in.bin");
  EXPECT_EQ(r.code, 5);
}

// Range leaves out its upper end, so the indices run from 0 to CHIP_TYPE_COUNT - 1. The lambda
// names each test after its chip, which makes a failure readable without looking up the index.
INSTANTIATE_TEST_SUITE_P(AllChips, CliPerChip, ::testing::Range(0, device::CHIP_TYPE_COUNT),
                         [](const auto& info) { return std::string(device::ChipTable[info.param].name); });

TEST_F(Cli, Read24C16IsByteIdenticalAndExactlyTheCapacity) {
  Bytes longer = Pattern(3000);
  Put(P("chip.bin"), longer);  // a longer chip file: the chip holds its first 2048 bytes
  auto r = Run("--simulate=24C16:chip.bin read out.bin");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get(P("out.bin")), Bytes(longer.begin(), longer.begin() + 2048));
}

TEST_F(Cli, WritePadsAShortFileAndWarnsOnALongOne) {
  Put(P("short.bin"), Pattern(100));
  // No chip.bin exists yet, so the write has to create it. The 24C02 holds 256 bytes: 100 come
  // from the file and the other 156 must be 0xFF.
  auto r = Run("--simulate=24C02:chip.bin write short.bin");
  ASSERT_EQ(r.code, 0) << r.err;
  Bytes want = Pattern(100);
  want.resize(256, 0xFF);
  EXPECT_EQ(Get(P("chip.bin")), want);
  EXPECT_EQ(r.err.find("warning"), std::string::npos);

  Put(P("long.bin"), Pattern(300, 9));
  // Of the 300 bytes the first 256 are written and 44 are dropped. That is still a success with
  // status 0, so the warning, which must name the file's size, is the only sign of it.
  r = Run("--simulate=24C02:chip.bin write long.bin");
  ASSERT_EQ(r.code, 0) << r.err;
  const Bytes written = Pattern(300, 9);
  EXPECT_EQ(Get(P("chip.bin")), Bytes(written.begin(), written.begin() + 256));
  EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("300"), std::string::npos) << r.err;
}

TEST_F(Cli, VerifyReportsTheFirstDifference) {
  Put(P("chip.bin"), Pattern(512));
  Bytes file = Pattern(512);
  // Two differences, so that reporting the last one, or the wrong one, is noticed: 0x153 must win
  // over 0x1F0. Both lie above 0xFF, so an address cut to one byte would show up as well.
  file[0x153] ^= 0xFF;
  file[0x1F0] ^= 0x01;
  Put(P("file.bin"), file);
  auto r = Run("--simulate=24C04:chip.bin verify file.bin");
  EXPECT_EQ(r.code, 5) << r.err;
  char want[96];
  std::snprintf(want, sizeof want, "first difference at 0x0153: file 0x%02X, chip 0x%02X\n",
                file[0x153], Pattern(512)[0x153]);
  // The address goes to stdout, which is compared whole and so must hold nothing else; the outcome
  // message is looked for in stderr.
  EXPECT_EQ(r.out, want);
  EXPECT_NE(r.err.find("失败"), std::string::npos);
}

// One command line with the status it must end with and a piece of text that stderr must contain.
struct ExitCase {
  const char* args;
  int code;
  const char* says;  // in stderr
};

// googletest finds this by argument lookup and prints the command line for a failing case, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.args; }

class CliExit : public Cli, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(CliExit, ExitStatusAndMessage) {
  const auto c = GetParam();
  Put(P("chip.bin"), Pattern(2048));
  Put(P("in.bin"), Pattern(2048));
  Put(P("out.bin"), Bytes{1, 2, 3});
  const auto r = Run(c.args);
  EXPECT_EQ(r.code, c.code) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  // A failed run never leaves a partial, truncated or temporary file.
  EXPECT_EQ(Get(P("out.bin")), (Bytes{1, 2, 3}));
  // The three are chip.bin, in.bin and out.bin, all made above; Run has already removed its own
  // capture files.
  EXPECT_EQ(Entries(), 3u);
}

// The statuses in this table: 1 for a failed transfer, 2 for a command line or input file that
// cannot be used, 3 for an absent programmer, 4 for a hardware error, an unrecognised chip or a
// chosen type that does not match. In the first case fail-at=4 strikes the second transfer of the
// check, before any block is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliExit,
    ::testing::Values(
        // Auto: transfers 1-2 identify, 3-4 the check, 5 chip report, 6.. blocks.
        // The operations against each fault are CliFaultMatrix below.
        ExitCase{"--simulate=24C16:chip.bin,fail-at=4 read out.bin", 1, "失败"},
        ExitCase{"--simulate=24C16:chip.bin,ident=8 identify", 4, "无法识别"},
        ExitCase{"--simulate=none identify", 4, "硬件错误"},
        ExitCase{"--simulate=24C16:chip.bin,ident=0 --chip 24C16 read out.bin", 4, "硬件错误!!"},
        ExitCase{"--simulate=24C16:chip.bin,ident=0x80 --chip 24C16 identify", 4,
                 "存储器类型无法识别!!"},
        ExitCase{"--simulate=absent read out.bin", 3, "通信失败"},
        ExitCase{"--simulate=absent --chip 24C02 erase", 3, "通信失败"},
        ExitCase{"--simulate=24C16:chip.bin --chip 24C04 read out.bin", 4,
                 "存储器类型选择错误!请重新选择,建议<自动选择>!!"},
        ExitCase{"--simulate=24C16:chip.bin --chip 24C04 identify", 4, "24C16"},
        ExitCase{"--simulate=24C99 identify", 2, "24C99"},
        ExitCase{"--simulate=24C16,fail-at=x identify", 2, "fail-at"},
        ExitCase{"--simulate=24C16,bogus=1 identify", 2, "bogus"},
        ExitCase{"--simulate= identify", 2, "--simulate"},
        ExitCase{"--simulate=24C16", 2, "no command"},
        ExitCase{"--simulate=24C16 frobnicate", 2, "frobnicate"},
        ExitCase{"--simulate=24C16 read", 2, "FILE"},
        ExitCase{"--simulate=24C16 read a b", 2, "'b'"},
        ExitCase{"--simulate=24C16 --chip 24C256 read out.bin", 2, "24C256"},
        ExitCase{"--simulate=24C16 --chip", 2, "--chip"},
        ExitCase{"--frob identify", 2, "--frob"},
        ExitCase{"--simulate=24C16 read --frob", 2, "--frob"},
        ExitCase{"--simulate=24C16 read out.bin --frob", 2, "--frob"},
        ExitCase{"--simulate=24C16 write missing.bin", 2, "missing.bin"},
        ExitCase{"--simulate=24C16 verify .", 2, "not a regular file"}));

// The fault matrix (tests/faults/FaultMatrix.h) at process level: each
// operation against each fault on a 24C16, in auto mode. Checked: the exit
// status and its message, the output file (an older out.bin stays as it
// was, nothing else is left beside it) and the chip file (exactly the blocks
// done before the fault).
namespace faults = test::faults;

class CliFaultMatrix : public Cli, public ::testing::WithParamInterface<faults::Case> {};

TEST_P(CliFaultMatrix, ExitStatusOutputFileAndChipFile) {
  const faults::Case& c = GetParam();
  constexpr std::uint32_t kCap = 2048;
  // Identification 1-2 and the check 3-4 come before the chip report.
  const faults::Layout layout{4, faults::BlockCount(c.op, kCap)};
  // Verify gets an image equal to the chip, so that only the fault can make it fail and not a
  // difference, which would end with 5. The other operations get a different pattern, so that
  // blocks already written can be told from those still old.
  const Bytes chip = Pattern(kCap), image = c.op == faults::Op::Verify ? Pattern(kCap) : Pattern(kCap, 9);
  Put(P("chip.bin"), chip);
  Put(P("in.bin"), image);
  Put(P("out.bin"), Bytes{1, 2, 3});
  // The fault is added as a further option after the chip file, in the same form as the fail-at
  // and ident options in the table above.
  std::string args = "--simulate=24C16:chip.bin" + faults::SimOption(c.row, layout) + " " + faults::OpName(c.op);
  if (c.op == faults::Op::Read) args += " out.bin";
  if (c.op == faults::Op::Write || c.op == faults::Op::Verify) args += " in.bin";
  const auto r = Run(args);
  // The expected status depends on the fault alone and not on the operation, so all operations
  // share these three outcomes.
  switch (c.row.verdict) {
    case faults::Verdict::TransferFailed:
      EXPECT_EQ(r.code, 1) << r.err;
      EXPECT_NE(r.err.find("失败"), std::string::npos) << r.err;
      break;
    case faults::Verdict::HardwareError:
      EXPECT_EQ(r.code, 4) << r.err;
      EXPECT_NE(r.err.find("硬件错误"), std::string::npos) << r.err;
      break;
    case faults::Verdict::NotRecognised:
      EXPECT_EQ(r.code, 4) << r.err;
      EXPECT_NE(r.err.find("无法识别"), std::string::npos) << r.err;
      break;
  }
  EXPECT_EQ(Get(P("out.bin")), (Bytes{1, 2, 3}));
  EXPECT_EQ(Entries(), 3u);
  EXPECT_EQ(Get(P("chip.bin")), faults::ChipAfter(c.op, c.row, layout, chip, image));
  // Only a write or an erase that got as far as the worker has ranges to report; one stopped
  // during identification or the check has nothing to say about blocks.
  if ((c.op == faults::Op::Write || c.op == faults::Op::Erase) && faults::WorkerRuns(c.row, layout)) {
    // The line says what the chip holds now: the blocks done, the rest, and
    // the block whose transfer failed.
    const char* verb = c.op == faults::Op::Write ? " written" : " erased";
    // Writes and erases go in blocks of 64 bytes. With 14 blocks done this is 896, so the line
    // must say 0x0000-0x037F written, 0x0380-0x07FF not written.
    const unsigned done = unsigned(faults::BlocksDone(c.row, layout)) * 64;
    char want[160];
    auto hex = [](unsigned v) {
      char b[16];
      std::snprintf(b, sizeof b, "0x%04X", v);
      return std::string(b);
    };
    // With no block done the first range is left out. That also keeps done - 1 from wrapping
    // round, as done is unsigned. The temporary strings behind c_str() live until the end of this
    // statement, which is long enough for snprintf.
    std::snprintf(want, sizeof want, "%s%s-0x07FF not%s", done ? (hex(0) + "-" + hex(done - 1) + verb + ", ").c_str() : "",
                  hex(done).c_str(), verb);
    EXPECT_NE(r.err.find(want), std::string::npos) << r.err;
    // Transfer layout.before + 1, here 5, is the chip report, and the blocks start after it. A
    // failure at 5 therefore leaves no block in doubt, while one at 6 or later does.
    const bool blockFailed = faults::StruckTransfer(c.row.at, layout) > std::uint64_t(layout.before + 1);
    const std::string doubt = "; " + hex(done) + "-" + hex(done + 63) + " may be" + verb + " in part";
    // Checked both ways: the doubtful block must be named when its transfer failed, and must not
    // be mentioned when the failure came earlier.
    EXPECT_EQ(r.err.find(doubt) != std::string::npos, blockFailed) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, CliFaultMatrix, ::testing::ValuesIn(faults::Cases()),
                         [](const auto& info) { return faults::CaseName(info.param); });

// --json: one object on stdout for every outcome, a mistake on the line
// included; once the chip is known, its name and capacity; a write or an
// erase that failed part-way gives its ranges.
struct JsonOutcomeCase {
  // A command line, its exit status and the complete text expected on stdout, newline included.
  const char* args;
  int code;
  const char* out;
};

void PrintTo(const JsonOutcomeCase& c, std::ostream* os) { *os << c.args; }

class CliJsonOutcome : public Cli, public ::testing::WithParamInterface<JsonOutcomeCase> {};

TEST_P(CliJsonOutcome, OneObjectOnStdout) {
  const JsonOutcomeCase& c = GetParam();
  Put(P("chip.bin"), Pattern(2048));
  Put(P("in.bin"), Pattern(2048, 5));
  const auto r = Run(c.args);
  EXPECT_EQ(r.code, c.code) << r.err;
  // An exact comparison, so the order of the keys and the absence of further output are part of
  // what is checked.
  EXPECT_EQ(r.out, c.out) << r.err;
}

// Naming the chip with --chip skips identification, so the check is transfers 1-2 and fail-at=3
// already strikes the chip report. The missing.bin case carries chip and capacity because the chip
// is found before the file is opened. The range ends are inclusive: 14 blocks done gives 0 to 895,
// with 896 to 959 in doubt. The j in some raw strings is a delimiter, needed where the text itself
// contains a parenthesis followed by a quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliJsonOutcome,
    ::testing::Values(
        JsonOutcomeCase{"--json --frob identify", 2, R"({"command":"","exit":2,"error":"unknown option '--frob'"})"
                                                     "\n"},
        JsonOutcomeCase{"--json", 2, R"({"command":"","exit":2,"error":"no command given"})"
                                     "\n"},
        JsonOutcomeCase{"--simulate=24C16 verify --json", 2,
                        R"({"command":"verify","exit":2,"error":"'verify' needs a FILE"})"
                        "\n"},
        JsonOutcomeCase{"--simulate=24C16 --json read -", 2,
                        R"({"command":"read","exit":2,"error":"--json cannot go with 'read -': standard output is )"
                        R"(the file"})"
                        "\n"},
        JsonOutcomeCase{"--simulate=24C99 --json identify", 2,
                        R"j({"command":"identify","exit":2,"error":"unknown chip '24C99' in --simulate )j"
                        R"j((expected 24C02 ... 24C128, none or absent)"})j"
                        "\n"},
        // After the chip was found: its name and capacity.
        JsonOutcomeCase{"--simulate=24C16:chip.bin,fail-at=9 --json checksum", 1,
                        R"({"command":"checksum","exit":1,"chip":"24C16","capacity":2048,"message":"失败",)"
                        R"("error":"a transfer to the programmer failed"})"
                        "\n"},
        JsonOutcomeCase{"--simulate=24C16:chip.bin,fail-at=3 --json --chip 24C16 checksum", 1,
                        R"({"command":"checksum","exit":1,"chip":"24C16","capacity":2048,"message":"失败",)"
                        R"("error":"a transfer to the programmer failed"})"
                        "\n"},
        JsonOutcomeCase{"--simulate=24C16:chip.bin --json write missing.bin", 2,
                        R"({"command":"write","exit":2,"chip":"24C16","capacity":2048,"error":"cannot open )"
                        R"(\"missing.bin\": no such file"})"
                        "\n"},
        // Write and erase part-way: what the chip holds now. Transfers 1-4
        // identify and check, 5 is the chip report, 6.. the blocks.
        JsonOutcomeCase{"--simulate=24C16:chip.bin,fail-at=20 --json write in.bin", 1,
                        R"({"command":"write","exit":1,"chip":"24C16","capacity":2048,"message":"失败",)"
                        R"("error":"a transfer to the programmer failed; 0x0000-0x037F written, 0x0380-0x07FF not )"
                        R"(written; 0x0380-0x03BF may be written in part","written":{"start":0,"end":895},)"
                        R"("not_written":{"start":896,"end":2047},"in_doubt":{"start":896,"end":959}})"
                        "\n"},
        JsonOutcomeCase{"--simulate=24C16:chip.bin,fail-at=5 --json erase", 1,
                        R"({"command":"erase","exit":1,"chip":"24C16","capacity":2048,"message":"失败",)"
                        R"("error":"a transfer to the programmer failed; 0x0000-0x07FF not erased",)"
                        R"("not_erased":{"start":0,"end":2047}})"
                        "\n"},
        // And the commands that had no object before, when they succeed.
        JsonOutcomeCase{"--simulate=24C16:chip.bin --json write -V in.bin", 0,
                        R"({"command":"write","exit":0,"chip":"24C16","capacity":2048,"file":"in.bin",)"
                        R"("format":"bin","verified":true})"
                        "\n"},
        JsonOutcomeCase{"--simulate=24C16:chip.bin --json read out.bin", 0,
                        R"({"command":"read","exit":0,"chip":"24C16","capacity":2048,"file":"out.bin",)"
                        R"("format":"bin"})"
                        "\n"},
        JsonOutcomeCase{"--simulate=24C16:chip.bin,write-protect --json write --verify in.bin", 5,
                        R"({"command":"write","exit":5,"chip":"24C16","capacity":2048,"message":"失败",)"
                        R"("error":"the chip differs from the file after the write; is the chip )"
                        R"(write-protected?","first_difference":{"address":0,"file":5,"chip":3}})"
                        "\n"}));

TEST_F(Cli, ReadThatCannotWriteItsFileFails) {
  // A folder stands where the output file should go, so the file cannot be put in place. The read
  // must fail with 1 and leave the folder as it is.
  fs::create_directory(P("sub"));
  const auto r = Run("--simulate=24C02 read sub");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(fs::is_directory(P("sub")));
  // Here the parent folder does not exist, and the message has to name the file.
  const auto r2 = Run("--simulate=24C02 read nowhere/out.bin");
  EXPECT_EQ(r2.code, 1);
  EXPECT_NE(r2.err.find("out.bin"), std::string::npos) << r2.err;
}

TEST_F(Cli, ExplicitChipReadsWithTheCheck) {
  Put(P("chip.bin"), Pattern(8192));
  // Check: transfers 1-2; chip report 3; blocks 4..515. The last block fails.
  auto r = Run("--simulate=24C64:chip.bin,fail-at=515 --chip 24c64 read out.bin");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(fs::exists(P("out.bin")));
  // One past the last transfer, so the fault never strikes. Together with the run above this fixes
  // the number of transfers exactly; one extra transfer would fail here.
  r = Run("--simulate=24C64:chip.bin,fail-at=516 --chip=24C64 read out.bin");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get(P("out.bin")), Pattern(8192));
}

TEST_F(Cli, HelpVersionAndList) {
  auto r = Run("--help");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("Usage: tavro-cli"), std::string::npos);
  r = Run("--version");
  EXPECT_EQ(r.code, 0);
  // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
  // version itself open.
  EXPECT_EQ(r.out.rfind("tavro-cli ", 0), 0u);

  r = Run("--simulate=24C02 list");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("sim:programmer"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("opened: yes"), std::string::npos) << r.out;
  // list has its own way to fail: without a programmer it ends with 3, like the commands that need
  // one.
  r = Run("--simulate=absent list");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("通信失败"), std::string::npos);
}

#if !defined(_WIN32)
// Scripts read the tool's words: under a Chinese or C locale, or none, the
// lines are the same, --help included. Under an English one every line is
// English: the program's own text at the head of a line is translated, the
// English words after it stay exactly so.
TEST_F(Cli, OutcomeLinesAreEnglishUnderAnEnglishLocaleAndUnchangedOtherwise) {
  Put(P("chip.bin"), Pattern(256));
  Put(P("other.bin"), Pattern(256, 9));
  // Runs ten command lines under one set of language variables and returns everything they
  // printed, stderr and exit statuses included, as one text. chip.bin is only read and the write
  // goes to a simulated chip without a file, so each call starts from the same state and the texts
  // can be compared.
  auto outputUnder = [&](const std::string& env) {
    // The four language variables are cleared first, so that only those in env count, whatever the
    // test program inherited or set at its start.
    const std::string run = "env -u TAVRO_SIMULATE -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG " + env + " '" +
                            TAVRO_CLI_PATH + "' ";
    std::string script;
    for (const char* args : {"--simulate=24C02:chip.bin read out.bin", "--simulate=24C02:chip.bin verify other.bin",
                             "--simulate=24C02,fail-at=9 write other.bin", "--simulate=absent identify",
                             "--simulate=none identify", "--simulate=24C02,ident=8 identify",
                             "--simulate=24C02 --chip 24C04 identify", "--simulate=24C02,ident=0 --chip 24C02 erase",
                             "--simulate=24C02 --json --chip 24C04 identify", "--help"})
      script += run + args + "; echo $?; ";
    const std::string cmd = "cd '" + dir.string() + "' && { " + script + "} >out.txt 2>&1 </dev/null";
    // The last command of the script is an echo, so this shows only that the shell ran. The tool's
    // own statuses are in the text, through echo $?.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return Text(P("out.txt"));
  };
  const std::string own = outputUnder("");
  EXPECT_NE(own.find("成功 (success: 24C02"), std::string::npos) << own;
  EXPECT_NE(own.find("Usage: tavro-cli"), std::string::npos) << own;
  // Each of these must count as not English. LANGUAGE has no effect while the locale is C or
  // POSIX, the first entry of zh_CN:en wins, and LC_ALL goes before LANG.
  for (const char* env : {"LANG=C", "LC_ALL=POSIX LANGUAGE=en", "LANGUAGE=en", "LANG=zh_CN.UTF-8",
                          "LANGUAGE=zh_CN:en LANG=en_US.UTF-8", "LANG=en_US.UTF-8 LC_ALL=C.UTF-8 LANGUAGE=en"})
    EXPECT_EQ(outputUnder(env), own) << env;

  // Splits at newlines and keeps empty lines, so that equal indices mean the same line in both
  // texts. A last line without a newline is kept too.
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      out.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
  };
  auto ascii = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  for (const char* env : {"LANGUAGE=en LC_ALL=en_US.UTF-8", "LC_ALL=en_GB.UTF-8", "LANG=en_US.UTF-8"}) {
    SCOPED_TRACE(env);
    const std::string english = outputUnder(env);
    const auto want = lines(own), got = lines(english);
    // The loop below indexes both lists with the same i, so a difference in length has to stop the
    // test here.
    ASSERT_EQ(got.size(), want.size()) << english;
    for (std::size_t i = 0; i < want.size(); ++i) {
      // The --json object may hold Chinese in its message, yet it must stay the same under every
      // locale, so it is compared whole like the lines that are ASCII already.
      if (ascii(want[i]) || want[i].rfind("{", 0) == 0) {
        EXPECT_EQ(got[i], want[i]);  // English already, and the --json object
        continue;
      }
      EXPECT_TRUE(ascii(got[i])) << got[i];
      // The part from the first " (" on must match byte for byte; only the words before it are
      // translated. So "成功 (success: 24C02" becomes "Success (success: 24C02".
      const std::size_t w = want[i].find(" ("), g = got[i].find(" (");
      ASSERT_NE(g, std::string::npos) << got[i];
      EXPECT_EQ(got[i].substr(g), want[i].substr(w)) << got[i];
    }
    // The loop accepts any ASCII words before the bracket, so two of the translations are checked
    // literally here.
    EXPECT_NE(english.find("Success (success: 24C02"), std::string::npos) << english;
    EXPECT_NE(english.find("No link (no programmer found"), std::string::npos) << english;
  }
}
#endif

}  // namespace
}  // namespace tavro
