// SPDX-License-Identifier: GPL-3.0-or-later
// tavro-cli on a production line, as running processes against several
// simulated programmers: gang writes where one programmer fails, serial
// numbers from one counter file raced by processes and workers, the per-chip
// log after a kill, and the wait-for-chip loop through insertions and
// removals. The tool's own lines are the markers the tests wait for, so no
// step depends on timing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ToolProcess.h"
#include "common/ScratchFolder.h"

namespace tavro {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

using Child = test::ToolChild;

// Fixture for the tests here. Each run of the tool is its own process, so what one run leaves for
// the next is just the files in the test folder: chip images, counter, log and socket files.
class CliGang : public test::ScratchFolderTest {
 protected:
  CliGang() : ScratchFolderTest("cligang") {}

  Child Start(const std::vector<std::string>& args) { return test::StartTool(dir, args, true); }
  // Runs the tool to its end. Finish comes before seen is read, so the text is complete; output is
  // replaced, not appended to, so one string can serve several runs in a test.
  int Run(const std::vector<std::string>& args, std::string* output = nullptr) {
    Child c = Start(args);
    const int status = c.Finish();
    if (output) *output = c.seen;
    return status;
  }
  // Runs python3 on a script with the folder as its working folder; its exit status.
  int Python(const std::string& script) {
    { std::ofstream(P("check.py")) << script; }
    // Standard error goes into python.txt as well, so a failed assert in the script leaves its
    // traceback there and makes python3 exit with 1.
    const std::string cmd = "cd '" + dir.string() + "' && python3 check.py > python.txt 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit status; -1 stands for a shell that did not exit
    // by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Holds the output of the last script only, since each Python call truncates python.txt. It
  // serves as failure text and, in the loop test, as data.
  std::string PythonOutput() { return test::FileText(P("python.txt")); }
  // Changes what sits in a simulated socket while the tool runs: text is a chip description such
  // as "24C16:chip-a.bin", or "none" for an empty socket.
  void Socket(const std::string& name, const std::string& text) {
    { std::ofstream(P(name + ".tmp")) << text << "\n"; }
    // The text is written under another name, closed, and then renamed over the socket file. A
    // rename replaces the file in one step, so the running tool reads either the old text or the
    // new one, not half a line.
    fs::rename(P(name + ".tmp"), P(name));
  }
  Bytes Get(const std::string& name) { return test::FileBytes(P(name)); }
  void Put(const std::string& name, const Bytes& b) { test::PutFile(P(name), b); }
};

// A final newline adds no empty entry: "a\nb\n" gives two lines, which the row count in the loop
// test relies on.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// ---- gang mode ------------------------------------------------------------

struct FailCase {
  // Put after a comma in the second programmer's part of --simulate, so it affects that programmer
  // alone.
  const char* option;  // of programmer 2
  const char* says;
};

class CliGangFail : public CliGang, public testing::WithParamInterface<FailCase> {};

// One programmer fails part-way; the others' chips are byte-exact, and the
// failing one is said with its own status.
TEST_P(CliGangFail, OthersWriteByteExact) {
  // 2048 bytes fill a 24C16. The chips start out as 0x11 throughout, so a chip that equals the
  // image afterwards must have been written by this run.
  const Bytes image = test::Pattern(2048, 5);
  Put("img.bin", image);
  for (const char* f : {"a.bin", "b.bin", "c.bin", "d.bin"}) Put(f, Bytes(2048, 0x11));
  std::string out;
  const std::string sim = std::string("24C16:a.bin,latency-us=100;24C16:b.bin,latency-us=100,") + GetParam().option +
                          ";24C16:c.bin,latency-us=100;24C16:d.bin,latency-us=100";
  // 6 is the status of the whole gang when some of its programmers failed; the failing
  // programmer's own status, 1, stands in its JSON object.
  EXPECT_EQ(Run({"--simulate", sim, "--device", "all", "--json", "write", "--verify", "img.bin"}, &out), 6) << out;
  EXPECT_EQ(Get("a.bin"), image);
  // The failure comes part-way, so how much of this chip was written is left open; it just must
  // not be the complete image.
  EXPECT_NE(Get("b.bin"), image);
  EXPECT_EQ(Get("c.bin"), image);
  EXPECT_EQ(Get("d.bin"), image);
  // One object a programmer and the summary, each a line that json reads.
  { std::ofstream(P("out.jsonl")) << out; }
  // The output mixes JSON objects with ordinary lines, so the script keeps the lines that begin
  // with a brace. Objects with a path belong to one programmer each; the one with summary must be
  // there exactly once, with 3 succeeded and 1 failed.
  ASSERT_EQ(Python(R"(import json
rows = [json.loads(l) for l in open('out.jsonl') if l.startswith('{')]
by = {r['path']: r for r in rows if 'path' in r}
assert [by['sim:programmer:%d' % n]['exit'] for n in (1, 2, 3, 4)] == [0, 1, 0, 0], by
assert by['sim:programmer:2']['outcome'] == 'failed'
s = [r for r in rows if r.get('summary')]
assert len(s) == 1 and s[0]['exit'] == 6 and s[0]['succeeded'] == 3 and s[0]['failed'] == 1, s
)"),
            0)
      << PythonOutput();
  EXPECT_NE(out.find(GetParam().says), std::string::npos) << out;
}

// Both ways to fail, an error in a transfer and a programmer that is unplugged, have to end in the
// same message and the same statuses.
INSTANTIATE_TEST_SUITE_P(Failures, CliGangFail,
                         testing::Values(FailCase{"fail-at=12", "a transfer to the programmer failed"},
                                         FailCase{"unplug-at=20", "a transfer to the programmer failed"}));

TEST_F(CliGang, NumbersNameSomeProgrammersAndReadWritesOneFileEach) {
  Put("a.bin", test::Pattern(2048, 1));
  Put("b.bin", test::Pattern(256, 2));
  Put("c.bin", test::Pattern(2048, 3));
  // The middle chip is a 24C02 with 256 bytes, the others have 2048, so mixing up programmers
  // would also show in the sizes.
  const std::string sim = "24C16:a.bin;24C02:b.bin;24C16:c.bin";
  std::string out;
  // {n} is the programmer's number in the full list, not its place in the selection: "1,3" gives
  // dump-1.bin and dump-3.bin, and no dump-2.bin.
  EXPECT_EQ(Run({"--simulate", sim, "--device", "1,3", "read", "dump-{n}.bin"}, &out), 0) << out;
  EXPECT_EQ(Get("dump-1.bin"), test::Pattern(2048, 1));
  EXPECT_EQ(Get("dump-3.bin"), test::Pattern(2048, 3));
  EXPECT_FALSE(fs::exists(P("dump-2.bin")));
  EXPECT_NE(out.find("gang: 2 programmers, 2 succeeded, 0 failed"), std::string::npos) << out;
  // Repeated paths name them too; a blank check of chips that are not blank.
  EXPECT_EQ(Run({"--simulate", sim, "--device", "sim:programmer:2", "--device", "sim:programmer:1", "blank"}, &out), 6);
  // Programmer 2 is named first on the command line but keeps its number 2 in the output.
  EXPECT_NE(out.find("2 sim:programmer:2: 24C02: "), std::string::npos) << out;
  // The erase has to work with each chip's own size; afterwards the blank check, which gave 6
  // above, gives 0.
  EXPECT_EQ(Run({"--simulate", sim, "--device", "all", "erase", "--yes"}, &out), 0) << out;
  for (const char* f : {"a.bin", "c.bin"}) EXPECT_EQ(Get(f), Bytes(2048, 0xFF)) << f;
  EXPECT_EQ(Get("b.bin"), Bytes(256, 0xFF));
  EXPECT_EQ(Run({"--simulate", sim, "--device", "all", "blank"}, &out), 0) << out;
}

TEST_F(CliGang, OneProgrammerNamedGivesItsOwnStatus) {
  Put("img.bin", test::Pattern(2048));
  std::string out;
  // With a single programmer selected its own status, 1, comes through, where a gang would give 6.
  EXPECT_EQ(Run({"--simulate", "24C16;24C16,fail-at=3", "--device", "2", "--log", "l.jsonl", "write", "img.bin"}, &out), 1)
      << out;
  // Programmer 9 does not exist. That gives 3 for the whole command, although programmer 1 is
  // there.
  EXPECT_EQ(Run({"--simulate", "24C16;24C16", "--device", "9", "--device", "1", "write", "img.bin"}, &out), 3) << out;
}

TEST_F(CliGang, RefusedOnTheCommandLine) {
  Put("img.bin", test::Pattern(256));
  // Arguments that follow --simulate, and a part of the message each must give. In the case with
  // start 256 the number needs two bytes but the field has one, which holds 255 at most.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--device", "all", "identify"}, "'identify' does not run on several programmers"},
      {{"--device", "all", "read", "same.bin"}, "needs {n} or {serial} in FILE"},
      {{"write", "img.bin", "--serial", "0:2"}, "--serial needs --serial-file PATH"},
      {{"write", "img.bin", "--serial", "0:2:octal", "--serial-file", "s"}, "unknown serial format 'octal'"},
      {{"write", "img.bin", "--serial", "0:0", "--serial-file", "s"}, "bad length in --serial"},
      {{"write", "img.bin", "--serial", "0:1", "--serial-file", "s", "--serial-start", "256"}, "does not fit"},
      {{"erase", "--yes", "--quiet"}, "--quiet goes with --loop"},
      {{"--device", "all", "write", "-"}, "FILE '-' does not go with several programmers"},
      {{"--device", "1", "--device", "1", "erase"}, "--device given twice"},
  };
  for (const auto& [args, says] : cases) {
    // Two programmers are simulated, so "all" and "1" name something that exists and the refusal
    // comes from the arguments themselves.
    std::vector<std::string> all{"--simulate", "24C02;24C02"};
    all.insert(all.end(), args.begin(), args.end());
    std::string out;
    EXPECT_EQ(Run(all, &out), 2) << says;
    EXPECT_NE(out.find(says), std::string::npos) << out;
  }
}

// ---- serial numbers -------------------------------------------------------

struct SerialCase {
  // Offset, length and an optional format, parted by colons, as --serial takes them. The field at
  // repeats the offset as a number and bytes holds what must stand there, so the three have to be
  // changed together.
  const char* spec;
  const char* start;
  std::uint32_t at;
  Bytes bytes;
};

class CliSerial : public CliGang, public testing::WithParamInterface<SerialCase> {};

TEST_P(CliSerial, PutsTheNumberInItsFormatAndVerifiesIt) {
  const SerialCase& c = GetParam();
  const Bytes image = test::Pattern(256, 9);
  Put("img.bin", image);
  std::string out;
  ASSERT_EQ(Run({"--simulate", "24C02:chip.bin", "write", "--verify", "img.bin", "--serial", c.spec,
                 "--serial-file", "counter", "--serial-start", c.start},
                &out),
            0)
      << out;
  // The chip must be the image with nothing but the serial's bytes replaced, so a number written
  // too long or at the wrong place fails as well.
  Bytes expected = image;
  std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + c.at);
  EXPECT_EQ(Get("chip.bin"), expected);
  // The counter file holds the next number to give, as decimal text and a newline: after 42 it
  // reads "43".
  EXPECT_EQ(test::FileText(P("counter")), std::to_string(std::stoull(c.start) + 1) + "\n");
}

// Takes the characters without the terminating zero, which would otherwise count as one more byte
// expected on the chip.
Bytes Text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// 16909060 is 0x01020304, so the byte order shows: 1 2 3 4 without a format, 4 3 2 1 with le. In
// bcd 12345 fills three bytes as 01 23 45, ascii pads 42 with zeros to six digits, and 48879 is
// BEEF in hex. The field at 252 ends exactly at the chip's last byte.
INSTANTIATE_TEST_SUITE_P(
    Formats, CliSerial,
    testing::Values(SerialCase{"0x10:4", "16909060", 0x10, {1, 2, 3, 4}},
                    SerialCase{"0x10:4:be", "7", 0x10, {0, 0, 0, 7}},
                    SerialCase{"200:4:le", "16909060", 200, {4, 3, 2, 1}},
                    SerialCase{"0:3:bcd", "12345", 0, {0x01, 0x23, 0x45}},
                    SerialCase{"5:6:ascii", "42", 5, Text("000042")},
                    SerialCase{"252:4:hex", "48879", 252, Text("BEEF")}));

TEST_F(CliGang, ANumberThatDoesNotFitIsRefusedBeforeAnyWrite) {
  Put("img.bin", test::Pattern(256, 4));
  std::string out;
  // The same arguments are run twice. The first run takes 255, the last number that fits in one
  // byte, and leaves 256 in the counter; the second goes by the counter file and not by
  // --serial-start, so it meets 256.
  const std::vector<std::string> args{"--simulate", "24C02:chip.bin", "write",        "img.bin",
                                      "--serial",   "0:1",            "--serial-file", "counter",
                                      "--serial-start", "255"};
  ASSERT_EQ(Run(args, &out), 0) << out;
  // A fill that differs from the image, so that any byte written by the refused run would show.
  Put("chip.bin", Bytes(256, 0x33));
  EXPECT_EQ(Run(args, &out), 2) << out;
  EXPECT_NE(out.find("serial number 256 does not fit in 1 byte; nothing was written"), std::string::npos) << out;
  EXPECT_EQ(Get("chip.bin"), Bytes(256, 0x33));
  // The refused run must not move the counter on.
  EXPECT_EQ(test::FileText(P("counter")), "256\n");
  // Past the chip's end: refused as well, and no number is taken.
  EXPECT_EQ(Run({"--simulate", "24C02:chip.bin", "write", "img.bin", "--serial", "254:4", "--serial-file", "c2",
                 "--serial-start", "1"},
                &out),
            2);
  // Four bytes from 254 would reach 257, while a 24C02 ends at 255. The number 1 itself would fit,
  // so the position alone is the reason.
  EXPECT_NE(out.find("lie beyond the 24C02"), std::string::npos) << out;
  // The check comes before the counter is touched: not even the file is created.
  EXPECT_FALSE(fs::exists(P("c2")));
  EXPECT_EQ(Get("chip.bin"), Bytes(256, 0x33));
}

// Two processes of three gang workers each, five rounds, on one counter
// file and one log: every number once, the failed chips' numbers spoiled
// and never given again.
TEST_F(CliGang, SerialsAreUniqueAcrossProcessesAndWorkers) {
  Put("img.bin", test::Pattern(256, 6));
  const int rounds = 5;
  for (int round = 0; round < rounds; ++round) {
    std::vector<Child> children;
    for (const char* who : {"p", "q"}) {
      const std::string w = who;
      // Each process has chip files of its own, p1 to p3 or q1 to q3; what the two share is the
      // counter and the log. The third programmer fails in each round.
      const std::string sim = "24C02:" + w + "1.bin,latency-us=300;24C02:" + w + "2.bin,latency-us=300;24C02:" + w +
                              "3.bin,latency-us=300,fail-at=6";
      children.push_back(Start({"--simulate", sim, "--device", "all", "--log", "chips.jsonl", "write", "img.bin",
                                "--serial", "0x20:2", "--serial-file", "counter", "--serial-start", "100"}));
    }
    // Both processes are started before either is waited for, so that they can run at the same
    // time. Each ends with 6 because of its failing programmer.
    for (Child& c : children) EXPECT_EQ(c.Finish(), 6) << c.seen;
  }
  // Two processes of three programmers take 6 numbers a round, failed chips included: 30 in five
  // rounds, from 100 to 129, which leaves 130 as the next.
  EXPECT_EQ(test::FileText(P("counter")), std::to_string(100 + 6 * rounds) + "\n");
  ASSERT_EQ(Python(R"(import json
rows = [json.loads(l) for l in open('chips.jsonl')]
assert len(rows) == 30, len(rows)
serials = sorted(r['serial'] for r in rows)
assert serials == list(range(100, 130)), serials
for r in rows:
    failed = r['programmer'] == 'sim:programmer:3'
    assert r['serial_state'] == ('spoiled' if failed else 'used'), r
    assert r['outcome'] == ('failed' if failed else 'success'), r
)"),
            0)
      << PythonOutput();
  // The chips of the last round hold their own numbers, two distinct ones.
  const Bytes p1 = Get("p1.bin"), q1 = Get("q1.bin");
  // The serial's two bytes at 0x20 and 0x21. The image is the same for both chips, so only the
  // numbers can make them differ.
  EXPECT_NE(Bytes(p1.begin() + 0x20, p1.begin() + 0x22), Bytes(q1.begin() + 0x20, q1.begin() + 0x22));
}

// ---- the log --------------------------------------------------------------

class CliLogKill : public CliGang, public testing::WithParamInterface<const char*> {};

// Killed while most programmers are still writing: every line is whole and
// the file reads as JSON Lines or CSV.
TEST_P(CliLogKill, LogReadsAfterAKill) {
  const std::string log = GetParam();
  Put("img.bin", test::Pattern(16384, 2));
  std::string sim;
  // Programmer 1 has no delay and the other seven wait 2000 microseconds a transfer, so the first
  // is done long before the rest.
  for (int n = 1; n <= 8; ++n)
    sim += (n > 1 ? ";" : "") + std::string("24C128:chip") + std::to_string(n) + ".bin,latency-us=" +
           std::to_string(n == 1 ? 0 : 2000);
  // Two runs append to one log: a CSV gets one header.
  std::string out;
  // This earlier run puts the erase into row 0 of the log, so the killed run has to append. A
  // second CSV header would be read as a data row, and int() would fail on its "exit" column.
  ASSERT_EQ(Run({"--simulate", "24C128:chip1.bin", "--log", log, "erase", "--yes"}, &out), 0) << out;
  Child c = Start({"--simulate", sim, "--device", "all", "--log", log, "write", "img.bin"});
  // Programmer 1's result line is the signal to kill. The script then demands its write as row 1,
  // so the tool has to have the log row in the file before it prints this line.
  ASSERT_TRUE(c.WaitForTotal("1 sim:programmer:1: 24C128: ")) << c.seen;
  ::kill(c.pid, SIGKILL);
  // SIGKILL cannot be caught, so the tool gets no chance to flush or tidy up; what the log holds
  // was written before.
  EXPECT_EQ(c.Finish(), 128 + SIGKILL);
  // The two beginnings differ in how they read the log, but both leave rows as a list of
  // dictionaries. CSV gives each value as text, which is why the common part converts with int()
  // and float().
  const std::string script = log.ends_with(".csv") ? R"(import csv
rows = list(csv.DictReader(open('chips.csv', newline='')))
assert list(rows[0].keys()) == ['time','programmer','chip','operation','outcome','exit','serial','serial_state','sha256','bytes','seconds'], rows[0]
)" : R"(import json
rows = [json.loads(l) for l in open('chips.jsonl')]
)";
  // The sums are recomputed here: the write's from img.bin, the erase's from 16384 bytes of 0xFF.
  // The last check reads the raw file, as a final line without its newline could still parse.
  ASSERT_EQ(Python(script + R"(
import re
assert len(rows) >= 2, rows
assert rows[0]['operation'] == 'erase' and rows[1]['operation'] == 'write', rows
assert all(int(r['exit']) == 0 for r in rows), rows
for r in rows:
    assert re.fullmatch(r'\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z', r['time']), r
    assert re.fullmatch(r'[0-9a-f]{64}', r['sha256']), r
    assert int(r['bytes']) == 16384 and r['chip'] == '24C128', r
    float(r['seconds'])
import datetime, hashlib
now = datetime.datetime.now(datetime.timezone.utc)
for r in rows:
    t = datetime.datetime.strptime(r['time'], '%Y-%m-%dT%H:%M:%S.%fZ').replace(tzinfo=datetime.timezone.utc)
    assert abs((now - t).total_seconds()) < 3600, (r['time'], now)
assert rows[1]['sha256'] == hashlib.sha256(open('img.bin', 'rb').read()).hexdigest()
assert rows[0]['sha256'] == hashlib.sha256(b'\xff' * 16384).hexdigest()
with open(')" + log + R"(', 'rb') as f:
    assert f.read().endswith(b'\n')
)"),
            0)
      << PythonOutput();
}

// The script's first part opens these two names literally, so a name changed here must be changed
// there too.
INSTANTIATE_TEST_SUITE_P(Formats, CliLogKill, testing::Values("chips.jsonl", "chips.csv"));

// ---- the loop -------------------------------------------------------------

// Chips go in and out of two sockets; each is done once while it sits
// there, and Ctrl+C ends the loop between chips with the tally.
TEST_F(CliGang, LoopFollowsInsertionsAndRemovals) {
  const Bytes image = test::Pattern(2048, 8);
  Put("img.bin", image);
  // Both sockets begin empty, and each follows its own file, s1 or s2, from then on.
  Child c = Start({"--simulate", "none,socket=s1;none,socket=s2", "--device", "all", "--loop", "--quiet", "write",
                   "--verify", "img.bin", "--serial", "0:2", "--serial-file", "counter", "--serial-start", "500",
                   "--log", "chips.jsonl"});
  const std::string wait1 = "1 sim:programmer:1: waiting for a chip", wait2 = "2 sim:programmer:2: waiting for a chip";
  // WaitForTotal is given counts from the start of the run, so the two programmers may report in
  // either order, and later waits for the same text ask for 2 and then 3.
  ASSERT_TRUE(c.WaitForTotal(wait1) && c.WaitForTotal(wait2)) << c.seen;
  Socket("s1", "24C16:chip-a.bin");
  ASSERT_TRUE(c.WaitForTotal("1 sim:programmer:1: 24C16: ")) << c.seen;
  Socket("s2", "24C02:chip-b.bin");
  ASSERT_TRUE(c.WaitForTotal("2 sim:programmer:2: 24C02: ")) << c.seen;
  // Out, and a chip that fails; out, and a good one.
  Socket("s1", "none");
  // The tool must have noticed the empty socket before the next chip goes in; otherwise two quick
  // changes could look like one chip that stayed, and it would not be worked on.
  ASSERT_TRUE(c.WaitForTotal(wait1, 2)) << c.seen;
  Socket("s1", "24C16:chip-c.bin,fail-at=9");
  ASSERT_TRUE(c.WaitForTotal("1 sim:programmer:1: 24C16: ", 2)) << c.seen;
  Socket("s1", "none");
  ASSERT_TRUE(c.WaitForTotal(wait1, 3)) << c.seen;
  Socket("s1", "24C16:chip-d.bin");
  // The fourth result must be out before the signal, or the tally below could come up short.
  ASSERT_TRUE(c.WaitForTotal("1 sim:programmer:1: 24C16: ", 3)) << c.seen;
  ::kill(c.pid, SIGINT);
  // The loop ends with 6 because one chip failed, not with a status for the signal.
  EXPECT_EQ(c.Finish(), 6) << c.seen;
  // Three chips went through socket 1 and one through socket 2, which makes 4; the failure is
  // chip-c.
  EXPECT_NE(c.seen.find("loop: 4 chips done, 1 failed; serials used: "), std::string::npos) << c.seen;

  // Each chip holds its own number; the failed one's is spoiled, not reused.
  auto withSerial = [](Bytes b, unsigned n) {
    b[0] = std::uint8_t(n >> 8);
    b[1] = std::uint8_t(n);
    return b;
  };
  std::map<std::string, unsigned> serialOf;
  // Five values a row, parted by spaces; none of them holds a space, so the loop below can read
  // them back with >>.
  ASSERT_EQ(Python(R"(import json
for r in map(json.loads, open('chips.jsonl')):
    print(r['programmer'], r['chip'], r['outcome'], r['serial'], r['serial_state'])
)"),
            0);
  const std::vector<std::string> rows = Lines(PythonOutput());
  ASSERT_EQ(rows.size(), 4u) << PythonOutput();
  std::set<std::string> serials;
  int spoiled = 0;
  for (const std::string& r : rows) {
    std::istringstream in(r);
    std::string programmer, chip, outcome, serial, state;
    in >> programmer >> chip >> outcome >> serial >> state;
    serials.insert(serial);
    spoiled += state == "spoiled" ? 1 : 0;
    // Checked in both directions: a failed chip's number is spoiled, and no other chip's is.
    EXPECT_EQ(state == "spoiled", outcome == "failed") << r;
  }
  // Four rows and four different numbers without a gap, so the failed chip used one up as well.
  EXPECT_EQ(serials, (std::set<std::string>{"500", "501", "502", "503"}));
  EXPECT_EQ(spoiled, 1);
  const Bytes a = Get("chip-a.bin"), b = Get("chip-b.bin"), d = Get("chip-d.bin");
  const unsigned na = unsigned(a[0]) << 8 | a[1], nb = unsigned(b[0]) << 8 | b[1], nd = unsigned(d[0]) << 8 | d[1];
  EXPECT_EQ(a, withSerial(image, na));
  // The 24C02 takes the first 256 bytes of the 2048-byte image.
  EXPECT_EQ(b, withSerial(Bytes(image.begin(), image.begin() + 256), nb));
  EXPECT_EQ(d, withSerial(image, nd));
  EXPECT_EQ(std::set<unsigned>({na, nb, nd}).size(), 3u);
  // Chip d went in after chip a was finished, so its number must be the higher one.
  EXPECT_GT(nd, na);
}

}  // namespace
}  // namespace tavro
