// SPDX-License-Identifier: GPL-3.0-or-later
// tavro-cli: the operations of the desktop program for scripts and for
// checking a programmer, over the same library.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliHost.h"
#include "cli/CmdInput.h"
#include "cli/CmdCommon.h"
#include "cli/Commands.h"
#include "cli/DataOptions.h"
#include "cli/Gang.h"
#include "cli/Interface.h"
#include "cli/Interrupt.h"
#include "cli/Json.h"
#include "cli/Language.h"
#include "cli/Report.h"
#include "cli/RunOp.h"
#include "cli/Terminal.h"
#include "device/AccessCheck.h"
#include "device/DeviceChoice.h"
#include "device/TransferLog.h"
#include "device/HidDevice.h"
#include "ops/ChipSelection.h"
#include "dumpfile/DumpFile.h"
#include "dumpfile/DumpFormat.h"
#include "ops/OpStatus.h"
#include "ops/Operations.h"
#include "ops/WorkerRunner.h"
#include "device/HidBackend.h"
#include "res/Resources.h"

namespace tavro::cli {

// The front end speaks the operations' and the device layer's terms throughout.
using namespace ops;
using namespace device;
namespace {

namespace fs = std::filesystem;

// Standard output's failure was said already (a dump written to it): the
// end of the run does not say it again.
bool g_outputFailureSaid = false;

// @CHIPS@ is a placeholder that Parse replaces with the names from the chip table. It must stay in
// the text exactly once: only the first is replaced, and without one std::string::replace would
// throw std::out_of_range.
constexpr const char* kUsage =
    "Usage: tavro-cli [--simulate=SIM] [--device PATH] [--chip NAME|auto] [--yes]\n"
    "                 [-v] COMMAND\n"
    "       tavro-cli [--simulate=SIM] [-v] list\n"
    "       tavro-cli --help (-h) | --version\n"
    "\n"
    "Reads, compares, writes and erases 24Cxx EEPROMs through the USB HID\n"
    "programmer (vendor 0x6677, product 0x0002).\n"
    "\n"
    "Commands:\n"
    "  identify      identify the chip in the programmer\n"
    "  read FILE     read the whole chip into FILE (exactly its capacity)\n"
    "  write FILE    write the first capacity bytes of FILE (0xFF beyond a\n"
    "                shorter file) to the chip; of a HEX or S-record FILE the\n"
    "                bytes it gives (the others keep the chip's contents)\n"
    "  verify FILE   compare the whole chip with FILE (a HEX or S-record FILE:\n"
    "                the bytes it gives)\n"
    "  erase         set every byte of the chip to 0xFF\n"
    "  list          list the programmers present, numbered, and whether they\n"
    "                can be opened\n"
    "  blank         check that every byte of the chip is 0xFF\n"
    "  checksum      print the CRC-32, SHA-256, CRC-16/CCITT and byte sums of the\n"
    "                chip's contents\n"
    "  FILE '-' is standard output for read, standard input for write and verify\n"
    "  An empty FILE, or records without data, is refused: erase blanks a chip\n"
    "\n"
    "Options:\n"
    "  --chip NAME   @CHIPS@, or auto\n"
    "                (default: identify the chip and use the type found); with\n"
    "                a name, a different chip in the socket is refused\n"
    "  --simulate=SIM  use a simulated programmer, SIM = CHIP[:FILE][,OPTION]...\n"
    "                (also TAVRO_SIMULATE=SIM); CHIP is a chip name, none or\n"
    "                absent; OPTION is fail-at=N, unplug-at=N, ident=CODE,\n"
    "                latency-us=N or write-protect; several programmers:\n"
    "                SIM;SIM;... (a ';' inside a FILE written ';;'), each listed\n"
    "                at sim:programmer:N; socket=PATH: the chip in the socket is\n"
    "                the SIM that the file PATH holds, read again as it changes\n"
    "  --device PATH use the programmer at PATH (as 'list' shows it) or number N\n"
    "                in 'list'; default: the first one found. Gang mode: all,\n"
    "                numbers N,M,... or --device repeated runs the command on\n"
    "                each of them at once (see Production line below)\n"
    "  --yes, -y     erase without asking (it asks only on a terminal)\n"
    "  --verbose, -v print every feature transfer to stderr\n"
    "  --verify, -V  write: read the chip back afterwards and compare\n"
    "  --all         verify: list every differing range, not just the first\n"
    "  --limit N     verify: list at most N ranges (implies --all; 0: all; the\n"
    "                default is 20 on a terminal, all otherwise)\n"
    "  --format FMT  bin, ihex or srec for FILE (default: by its extension:\n"
    "                .hex .ihx .ihex .eep Intel HEX, .srec .s19 .s28 .s37 .mot\n"
    "                S-record, .bin raw bytes; write and verify read another\n"
    "                name, and '-', by its content; read writes raw bytes)\n"
    "  --fill BYTE   write, verify: the bytes a HEX or S-record FILE does not\n"
    "                give, and those past a shorter raw FILE, are BYTE (0-255\n"
    "                or 0x00-0xFF)\n"
    "  --record-size N  read: 16 or 32 data bytes a HEX or S-record line (16)\n"
    "  --json        one JSON object on stdout for the outcome, whatever it is\n"
    "                (not with 'read -')\n"
    "  --            what follows is not an option (a FILE beginning with '-')\n"
    "\n"
    "Production line (gang mode: write, write --verify, verify, erase, blank, read):\n"
    "  --device all  every programmer at once; one line per programmer and a\n"
    "                summary on stdout (with --json one object each, then a\n"
    "                summary object); read's FILE is a pattern: {n} the\n"
    "                programmer's number, {serial} the chip's serial number\n"
    "  --serial ADDR:LEN[:FORMAT]  write: put the next serial number into the\n"
    "                image at ADDR, LEN bytes; FORMAT be (default), le, bcd, ascii\n"
    "                or hex; read: the serial for {serial}\n"
    "  --serial-file PATH  the counter file the numbers come from (taken under\n"
    "                a lock: unique across processes); a failed chip's number is\n"
    "                spoiled, never used again\n"
    "  --serial-start N  the first number, when PATH does not exist yet\n"
    "  --log FILE    append a line per chip: JSON Lines, CSV when FILE ends in .csv\n"
    "  --loop        wait for a chip, run, beep (once: success, twice: failure),\n"
    "                wait for its removal, again; Ctrl+C ends it between chips\n"
    "  --quiet       --loop without beeps\n"
    "\n"
    "Exit status: 0 success, 1 a transfer or the output file failed, 2 usage\n"
    "error, 3 no programmer, 4 chip not recognised, hardware error or chip\n"
    "different from --chip, 5 verify found a difference or blank a byte that\n"
    "is not 0xFF, 6 gang mode: of several programmers at least one failed (or\n"
    "in --loop a chip failed), 130 stopped by Ctrl+C (SIGINT), 143 by SIGTERM,\n"
    "129 by SIGHUP.\n";

// What the command line gave, filled by Parse and only read after it. The Given flags tell an
// option that was given from one left at its default: chip starts as "auto", so its value alone
// could not show that --chip came twice.
struct Args {
  std::string simulate;
  bool simulateGiven = false;
  std::string chip = "auto";
  bool chipGiven = false;
  std::string device;
  bool deviceGiven = false;
  bool verbose = false;
  bool yes = false;
  std::string command;
  std::string file;
  DataOptions data;
  GangOptions gang;
};

// A whole-text decimal number.
bool ParseCount(const std::string& s, std::uint64_t& out) {
  // Nineteen digits are at most 9999999999999999999, which is below 2^64, so stoull cannot
  // overflow and throw. A sign, a space or a twentieth digit is refused, even where the number
  // would still fit.
  if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoull(s);
  return true;
}

// Returns -1 when parsing succeeded, else the exit status.
int Parse(int argc, char** argv, Args& a) {
  std::vector<std::string> words;
  // The command is known as soon as it is seen, for the --json object of a
  // usage error after it.
  auto addWord = [&](const std::string& w) {
    if (words.empty()) a.command = w;
    words.push_back(w);
  };
  bool optionsEnded = false;  // after "--", a FILE may begin with '-'
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded) {
      addWord(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Gives 0 when arg is not this option, 1 when out has been filled and 2 when the value is
    // missing. "--chip=24C16" is cut after the '='; "--chip 24C16" takes the next word and moves i
    // past it, even when that word begins with '-'. "--chip=" gives 1 with an empty text, so a
    // caller that needs more must test for it. Because the '=' is part of the comparison,
    // "--serial" does not match "--serial-file=x".
    auto value = [&](const char* name, std::string& out) -> int {
      const std::string eq = std::string(name) + "=";
      if (arg.rfind(eq, 0) == 0) {
        out = arg.substr(eq.size());
        return 1;
      }
      if (arg == name) {
        if (i + 1 >= argc) return 2;
        out = argv[++i];
        return 1;
      }
      return 0;
    };
    int got = 0;
    // Words are handled in order, so --help ends the parsing before a mistake further along the
    // line is seen, while a mistake before it is reported instead.
    if (arg == "--help" || arg == "-h") {
      // The chip names come from the chip table.
      std::string usage(kUsage);
      // 7 is the length of the placeholder @CHIPS@.
      usage.replace(usage.find("@CHIPS@"), 7, device::ChipNameList());
      std::fputs(usage.c_str(), stdout);
      return EXIT_OK;
    }
    if (arg == "--version") {
      std::printf("tavro-cli %s\n", TAVRO_VERSION);
      return EXIT_OK;
    }
    if (arg == "--yes" || arg == "-y") {
      a.yes = true;
    } else if (arg == "--verbose" || arg == "-v") {
      a.verbose = true;
    } else if ((got = value("--simulate", a.simulate)) != 0) {
      if (got == 2) return Usage("--simulate needs a value");
      if (a.simulate.empty()) return Usage("--simulate needs a value");
      // Which of two would count is anyone's guess: refused, like a repeat inside SIM.
      if (a.simulateGiven) return Usage("--simulate given twice");
      a.simulateGiven = true;
    } else if ((got = value("--chip", a.chip)) != 0) {
      if (got == 2) return Usage("--chip needs a value");
      if (a.chipGiven) return Usage("--chip given twice");
      a.chipGiven = true;
    } else if ((got = value("--device", a.device)) != 0) {
      if (got == 2 || a.device.empty()) return Usage("--device needs a value");
      // Repeated, it names several programmers (gang mode); the same twice is a slip.
      for (const std::string& d : a.gang.devices)
        if (d == a.device) return Usage("--device given twice: " + a.device);
      if (!a.deviceGiven) a.gang.devices.clear();
      a.gang.devices.push_back(a.device);
      // value() has just put the newest path into device, so the first one is put back: after
      // "--device 1 --device 2" the list holds both and device is "1".
      a.device = a.gang.devices.front();
      a.deviceGiven = true;
    } else if (std::string v; (got = value("--serial", v)) != 0) {
      // v is declared in the condition of this branch and stays in scope for the else-if branches
      // below that reuse it, so this branch must stay ahead of them.
      if (got == 2) return Usage("--serial needs a value");
      if (a.gang.serial) return Usage("--serial given twice");
      SerialSpec spec;
      if (std::string err; !ParseSerialSpec(v, spec, err)) return Usage(err);
      a.gang.serial = spec;
    } else if ((got = value("--serial-file", v)) != 0) {
      if (got == 2 || v.empty()) return Usage("--serial-file needs a value");
      if (!a.gang.serialFile.empty()) return Usage("--serial-file given twice");
      a.gang.serialFile = v;
    } else if ((got = value("--serial-start", v)) != 0) {
      std::uint64_t n = 0;
      if (got == 2 || !ParseCount(v, n)) return Usage("--serial-start needs a number");
      if (a.gang.serialStart) return Usage("--serial-start given twice");
      a.gang.serialStart = n;
    } else if ((got = value("--log", v)) != 0) {
      if (got == 2 || v.empty()) return Usage("--log needs a value");
      if (!a.gang.log.empty()) return Usage("--log given twice");
      a.gang.log = v;
    } else if (arg == "--loop") {
      a.gang.loop = true;
    } else if (arg == "--quiet") {
      a.gang.quiet = true;
    } else if (std::string err; (got = ParseDataOption(i, argc, argv, a.data, err)) != 0) {
      // With 2 the message is in err; another nonzero result means that the option was taken and
      // the loop goes on.
      if (got == 2) return Usage(err);
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Also after the command: a mistyped option must not become a file name.
      return Usage("unknown option '" + arg + "'");
    } else {
      // A lone '-' also comes here, because the test above wants more than one character. It can
      // so serve as the FILE that stands for standard input or output.
      addWord(arg);
    }
  }
  if (words.empty()) return Usage("no command given");
  a.command = words[0];
  const CommandSpec* spec = FindCommand(a.command);
  if (!spec) return Usage("unknown command '" + a.command + "'");
  const bool needsFile = spec->takesFile;
  if (needsFile) {
    if (words.size() < 2) return Usage("'" + a.command + "' needs a FILE");
    a.file = words[1];
    if (a.file.empty()) return Usage("FILE must not be empty");
  }
  // The first word too many is named: "erase x" complains of 'x', and "read a b" of 'b'.
  if (words.size() > (needsFile ? 2u : 1u))
    return Usage("unexpected argument '" + words[needsFile ? 2 : 1] + "'");
  // Setting bit 0x20 turns an ASCII capital into its small letter, so "AUTO" and "Auto" become the
  // exact "auto" that RunCommand compares with.
  if (a.chip.size() == 4 && (a.chip[0] | 0x20) == 'a' && (a.chip[1] | 0x20) == 'u' &&
      (a.chip[2] | 0x20) == 't' && (a.chip[3] | 0x20) == 'o')
    a.chip = "auto";
  if (a.chip != "auto" && !device::ChipTypeFromName(a.chip))
    return Usage("unknown chip '" + a.chip + "' (" + device::ChipNameRange() + ", or auto)");
  // Whether an option suits the command can be told only after the loop, since options may stand
  // before the command as well as after it.
  if (const std::string err = CheckDataOptions(a.command, a.data); !err.empty()) return Usage(err);
  if (a.gang.Wanted()) {
    GangRequest q{a.command, a.file, a.chip, a.data, a.gang};
    if (const std::string err = CheckGangRequest(q); !err.empty()) return Usage(err);
  }
  if (a.data.json) RequestJson();
  if (a.data.json && a.command == "read" && a.file == "-")
    return Usage("--json cannot go with 'read -': standard output is the file");
  // -1 lies outside the exit statuses, so Run can tell "go on" from the EXIT_OK that --help and
  // --version return.
  return -1;
}

// The question goes to stderr, which leaves stdout to the results. The end of the input, an empty
// line and any spelling not listed here, "yEs" for one, count as no.
bool Confirm(const std::string& question) {
  std::fprintf(stderr, "%s [y/N] ", question.c_str());
  SettleConsole();
  std::string line;
  if (!std::getline(std::cin, line)) return false;
  return line == "y" || line == "Y" || line == "yes" || line == "YES" || line == "Yes";
}

// What `list` looked at when it found no programmer: every HID interface and
// why it is not one, and the system's hidraw nodes.
void ExplainNoProgrammer(bool simulated) {
  const std::vector<platform::hid::HidInterfaceInfo> infos = device::SurveyInterfaces();
  std::fprintf(stderr, "looked at %zu HID interface%s%s\n", infos.size(), infos.size() == 1 ? "" : "s",
               infos.empty() ? "" : ":");
  for (const auto& info : infos) {
    if (info.idsKnown)
      std::fprintf(stderr, "  %s: vendor %s, product %s (another device)\n", info.path.c_str(),
                   Hex(info.vendorId, 4).c_str(), Hex(info.productId, 4).c_str());
    else
      std::fprintf(stderr, "  %s: ids not listed; it did not open as the programmer\n", info.path.c_str());
  }
  // The system's hidraw nodes have no bearing on a simulated programmer, so the explanation ends
  // here.
  if (simulated) {
    std::fprintf(stderr, "(the simulated programmer: --simulate or TAVRO_SIMULATE)\n");
    return;
  }
  const std::optional<std::vector<std::string>> nodes = device::RawHidNodes();
  // Without a list there is nothing to report, whereas an empty list is a finding of its own and
  // is printed below.
  if (!nodes) return;
  if (nodes->empty()) {
    std::fprintf(stderr, "hidraw nodes: none in /dev (no HID device is plugged in, or the kernel has no hidraw)\n");
  } else {
    std::string all;
    for (const std::string& n : *nodes) all += (all.empty() ? "" : ", ") + n;
    std::fprintf(stderr, "hidraw nodes: %s\n", all.c_str());
  }
}

// The list goes to stdout, the hint and the explanation to stderr, so a script can read the list
// by itself. The status is EXIT_OK when at least one programmer opened or was busy.
int RunList(bool simulated) {
  std::vector<device::ProgrammerListing> programmers;
  if (!device::ListProgrammers(programmers)) {
    Error("cannot list the HID interfaces");
    return EXIT_NO_PROGRAMMER;
  }
  int opened = 0;
  bool refused = false, busy = false;
  int number = 0;  // what --device N counts
  for (const device::ProgrammerListing& p : programmers) {
    // Counted before the test for opened, so a programmer that cannot be opened still uses up its
    // number: when the first is refused, the second is shown as 2, not as 1.
    ++number;
    if (!p.opened) {
      refused = refused || p.why == platform::hid::OpenFailure::PermissionDenied;
      busy = busy || p.why == platform::hid::OpenFailure::Busy;
      std::printf("%d: %s\n  opened: no (%s)\n", number, p.path.c_str(), device::DescribeOpenFailure(p.why));
      continue;
    }
    ++opened;
    // value_or returns temporary strings. They live until the end of this whole printf statement,
    // so the pointers from c_str stay valid during the call.
    std::printf("%d: %s\n  vendor %s, product %s\n  manufacturer: %s\n  product: %s\n  opened: yes\n",
                number, p.path.c_str(), Hex(p.vendorId, 4).c_str(), Hex(p.productId, 4).c_str(),
                p.manufacturer.value_or("(none)").c_str(), p.product.value_or("(none)").c_str());
  }
  // Printed once after the list, however many programmers were refused and even when others
  // opened.
  if (refused) {
    std::fprintf(stderr,
        "\nhint: the programmer's hidraw node is not accessible to this user. The tavro package\n"
        "installs the udev rule /usr/lib/udev/rules.d/70-tavro-programmer.rules; built from\n"
        "source, install it as /etc/udev/rules.d/70-tavro-programmer.rules with the line\n"
        "  KERNEL==\"hidraw*\", ATTRS{idVendor}==\"6677\", ATTRS{idProduct}==\"0002\", "
        "TAG+=\"uaccess\"\n"
        "then run 'sudo udevadm control --reload && sudo udevadm trigger' and plug the\n"
        "programmer in again (see the README, \"Linux device permissions\").\n");
  }
  if (programmers.empty()) {
    // false leaves out the pointer to 'tavro-cli list', which is the command running now, and the
    // lines on programmers that cannot be opened. ExplainNoProgrammer gives the details instead.
    SayAbsent(false);
    ExplainNoProgrammer(simulated);
    return EXIT_NO_PROGRAMMER;
  }
  // One that another program holds is there all the same.
  return opened > 0 || busy ? EXIT_OK : EXIT_NO_PROGRAMMER;
}

// Goes from the backend to the device, the hold, the chip type and then the operation, and each
// stage builds on the one before. list and gang mode branch off before a single programmer is
// chosen or held.
int RunCommand(const Args& a) {
  std::string error;
  if (!device::SelectHidBackend(a.simulateGiven ? a.simulate : std::string(), error))
    return Usage(error);
  if (a.verbose) device::LogTransfersTo(stderr);
  if (a.command == "list")
    return a.data.json ? RunListJson() : RunList(a.simulateGiven || std::getenv("TAVRO_SIMULATE") != nullptr);
  if (a.gang.Wanted()) {
    // One question covers all the programmers of the gang. Without a terminal on stdin nobody
    // could answer, so it is not asked and the erase goes ahead as if --yes had been given.
    if (a.command == "erase" && !a.yes && IsTerminal(stdin) &&
        !Confirm(res::Tr(res::TEXT_CONFIRM_ERASE) + " (erase the chip in every programmer named?)")) {
      Error("nothing erased");
      return EXIT_TRANSFER;
    }
    return RunGang(GangRequest{a.command, a.file, a.chip, a.data, a.gang});
  }
  if (a.deviceGiven) {
    std::string path = a.device;
    // A number counts the programmers as `list` does, unless a path is called so.
    if (path.find_first_not_of("0123456789") == std::string::npos && !fs::exists(PathFromUtf8(path))) {
      const std::vector<std::string> paths = device::ProgrammerPaths();
      // Nine digits are at most 999999999, which an unsigned long holds on each platform, so stoul
      // cannot throw for its range. It would throw on an empty text, but Parse has refused an
      // empty --device.
      const unsigned long n = std::stoul(path.substr(0, 9));
      // Numbers begin at 1: 0 is refused here, and with two programmers 2 is the last one taken
      // and becomes paths[1].
      if (n < 1 || n > paths.size()) {
        Say(res::TEXT_LINK_ABSENT, "no programmer " + a.device + " in 'tavro-cli list' (it shows " +
                          std::to_string(paths.size()) + ")");
        return EXIT_NO_PROGRAMMER;
      }
      path = paths[n - 1];
    }
    // SayAbsent reads this choice back, so a later "no programmer found" can explain what is at
    // this very path.
    device::ChooseDevicePath(path);
  }

  // Held from the first exchange to the last, so no other process's
  // transfers come between this one's check and its operation.
  device::ProgrammerHold hold;
  // Only Busy ends the run here. Another result is left to the auto-select or the operation that
  // follows, which has messages and statuses of its own for an absent programmer.
  if (hold.Acquire() == device::DeviceResult::Busy) {
    Say(res::TEXT_STATE_FAILURE, "busy: another program is using the programmer" +
                    (hold.BusyPath().empty() ? std::string() : " at " + hold.BusyPath()) +
                    "; try again when it has finished");
    return EXIT_TRANSFER;
  }
  const bool piped = a.file == "-";
  // For messages only, and worded for read; what is opened goes by a.file and piped. write and
  // verify use inName below instead.
  const std::string fileName = piped ? std::string("standard output") : a.file;

  CliHost host(IsTerminal(stderr));
  host.SetChipSelection(device::DEFAULT_CHIP_TYPE);
  host.SetChipType(1);

  const bool autoChip = a.chip == "auto";
  // Holds the type the later checks expect: the one found with auto, else the one named by --chip.
  // The -1 goes no further, because a failed auto-select returns before wanted is used.
  int wanted = -1;
  if (autoChip) {
    const AutoSelectResult r = AutoSelect(host);
    // Handles what may be waiting on the dispatcher before an outcome line is printed or the next
    // step begins.
    host.Dispatcher().Pump();
    if (r != AutoSelectResult::Selected) return SayAutoSelect(r);
    NoteChipFound();
    wanted = ops::g_chipType;
  } else {
    // Dereferenced without a test because Parse has already refused a name that ChipTypeFromName
    // does not know.
    wanted = *device::ChipTypeFromName(a.chip);
    host.SetChipSelection(wanted);
    host.SetChipType(static_cast<ChipType>(wanted));
  }

  // Signals are only looked at in certain places. This is the last look before the command's own
  // work, so one that arrived during the hold or the auto-select ends the run before anything is
  // written or erased.
  if (StopSignal() != 0) {
    Error("stopped before the operation began; nothing was done");
    return StopExitStatus(StopSignal());
  }

  if (a.command == "identify") {
    // With auto the chip has just been identified. With a name only the expected type has been set
    // so far, so the chip in the socket must still be checked against it.
    if (!autoChip) {
      const CheckResult c = CheckChipDetailed(host);
      host.Dispatcher().Pump();
      if (c.verdict != CheckVerdict::Passed) return SayCheck(c, wanted);
      NoteChipFound();
    }
    if (a.data.json) return PrintIdentifyJson();
    std::printf("%s (%u bytes)\n", ChipName(ops::g_chipType).c_str(), unsigned(ops::g_chipCapacity));
    return EXIT_OK;
  }
  if (a.command == "blank") return RunBlank(host, a.data, wanted);
  if (a.command == "checksum") return RunChecksum(host, a.data, wanted);

  // Read is what is left when no branch below changes kind, so a new command that does not return
  // above this line or set kind below would run as a read.
  ops::OpKind kind = OpKind::Read;
  dumpfile::DumpFormat format = FormatFor(a.data, a.file);  // of write's and verify's FILE: as read
  if (a.command == "write" || a.command == "verify") {
    kind = a.command == "write" ? OpKind::Write : OpKind::Verify;
    const std::string inName = piped ? std::string("standard input") : a.file;
    PreparedInput in;
    if (const auto failed = PrepareInput(host, a.data, kind == OpKind::Write, a.file, inName, wanted, in))
      return *failed;
    // The format the input was really read in replaces the first choice, which did not have the
    // file's content to go by.
    format = in.format;
    // The chip's bytes are then in the host's image already and are compared with the file's
    // without a second read. This must stay ahead of the move below, which overwrites the host's
    // image.
    if (kind == OpKind::Verify && in.chipRead)
      return VerifyRead(a.data, a.file, in.format, in.image, host.Image(), in.compared);
    if (kind == OpKind::Verify && a.data.all) return RunVerifyAll(host, a.data, wanted, a.file, in.format, in.image);
    // From here on the host's image is what the worker writes or compares with. in.image has been
    // moved from and must not be read again.
    host.Image() = std::move(in.image);
  } else if (a.command == "erase") {
    kind = OpKind::Erase;
    // Asked only now because the question names the chip type. The programmer stays held while the
    // user thinks it over.
    if (!a.yes && IsTerminal(stdin) &&
        !Confirm(res::Tr(res::TEXT_CONFIRM_ERASE) + " (erase the whole " + ChipName(ops::g_chipType) +
                 "?)")) {
      Error("nothing erased");
      // A declined erase is not a success: status 1 keeps a calling script from taking the chip
      // for blank.
      return EXIT_TRANSFER;
    }
  }

  ops::WorkerReport report;
  if (const auto failed = RunOperation(host, kind, wanted, report, kind == OpKind::Read, fileName)) return *failed;
  // Comes before the switch so that a difference, which returns from inside it, has its object
  // printed as well.
  if (kind == OpKind::Verify && a.data.json) PrintVerifyJson(a.file, format, report, ops::g_chipCapacity);

  switch (report.outcome) {
    case WorkerOutcome::Success: break;
    case WorkerOutcome::Difference: {
      Say(res::TEXT_STATE_FAILURE, "the chip differs from the file");
      // Dereferenced without a test: a report whose outcome is Difference must carry the
      // difference found.
      const VerifyDifference& d = *report.difference;
      if (!a.data.json)
        std::printf("first difference at %s: file %s, chip %s\n", Hex(d.address, 4).c_str(),
                    Hex(d.expected, 2).c_str(), Hex(d.found, 2).c_str());
      return EXIT_DIFFERENCE;
    }
    default: break;  // RunOperation has said the rest
  }

  if (kind == OpKind::Read) {
    // A chip image of another length must not reach the file, which is to hold exactly the
    // capacity; nothing has been written to it yet.
    if (host.Image().size() != ops::g_chipCapacity) {
      Error("internal error: the read returned the wrong size");
      return EXIT_TRANSFER;
    }
    // Both writers return an empty text when all went well and otherwise the message to show.
    const std::string err =
        piped ? dumpfile::WriteDumpStream(stdout, host.Image(), FormatFor(a.data, a.file), a.data.recordSize,
                                          ChipName(g_chipType), fileName)
              : dumpfile::WriteDumpAtomic(PathFromUtf8(a.file), host.Image(), FormatFor(a.data, a.file),
                                          a.data.recordSize, ChipName(g_chipType));
    // Looked at before err, so a stop signal decides the exit status even when the writing failed
    // too; err then only chooses between the two messages.
    if (StopSignal() != 0) {
      Error(err.empty() ? "stopped after the read; " + fileName + " was written in full"
                        : "stopped; " + fileName + " was not written");
      return StopExitStatus(StopSignal());
    }
    if (!err.empty()) {
      Error(err);
      // Set for standard output only, where FinishOutput would meet the same failure again. After
      // a failed named file it stays false, so that separate trouble with stdout is still
      // reported.
      g_outputFailureSaid = piped;
      return EXIT_TRANSFER;
    }
  } else if (StopSignal() != 0) {
    // The work on the chip is complete, but the status still passes the signal on, 130 after
    // Ctrl+C. The success line and the read-back of --verify are both skipped.
    Error("stopped after the operation had ended");
    return StopExitStatus(StopSignal());
  }
  const std::string bytes = std::to_string(ops::g_chipCapacity) + " bytes";
  const std::string done = kind == OpKind::Read     ? bytes + " read into the file"
                           : kind == OpKind::Write  ? bytes + " written"
                           : kind == OpKind::Verify ? "the chip equals the file in all " + bytes
                                                    : bytes + " erased";
  Say(res::TEXT_STATE_SUCCESS, std::string("success: ") + ChipName(g_chipType) + ", " + done);
  if (kind == OpKind::Read) PrintReadChecksums(host.Image());
  // The success line above speaks for the write alone. The read-back comes after it and its status
  // becomes that of the run, so a write that went through can still end in a failure here.
  const int code =
      kind == OpKind::Write && a.data.verifyAfterWrite ? VerifyAfterWrite(host, wanted) : int(EXIT_OK);
  // Success only: for another status Run calls PrintJsonFallback after this function has returned.
  if (a.data.json && code == EXIT_OK && !JsonPrinted()) {  // verify has printed its own
    JsonObject o = ChipObject(a.command, code);
    if (kind != OpKind::Erase)
      o.Str("file", a.file).Str("format", dumpfile::DumpFormatName(FormatFor(a.data, a.file)));
    // code is EXIT_OK at this point, so true means that the read-back was made and passed, and
    // false that none was asked for.
    if (kind == OpKind::Write) o.Bool("verified", a.data.verifyAfterWrite);
    PrintJson(o);
  }
  return code;
}

// True when --json stands among the options, however the line failed.
bool JsonAsked(int argc, char** argv) {
  // Looks at the raw words because Parse may have given up before it came to --json. Words after
  // "--" are not options and do not count; a --json standing where another option's value belongs
  // does.
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i)
    if (std::string_view(argv[i]) == "--json") return true;
  return false;
}

// A status from Parse ends the run at once, for --help and --version as much as for a mistake.
// a.command may be empty then, when the mistake stood before the command.
int Run(int argc, char** argv) {
  Args a;
  if (const int r = Parse(argc, argv, a); r >= 0) {
    // A script reads one object for a mistake on the line too.
    if (r == EXIT_USAGE && JsonAsked(argc, argv)) PrintJsonFallback(a.command, r);
    return r;
  }
  const int code = RunCommand(a);
  // A script reads one object, whatever the outcome.
  if (a.data.json) PrintJsonFallback(a.command, code);
  return code;
}

}  // namespace
}  // namespace tavro::cli

// Standard output's last buffered bytes and its close can fail (a full disk,
// a closed pipe): that is a failure of the run, said once on stderr. A
// result that did not reach its reader (success, or the differences found)
// becomes the output error's status; an earlier failure keeps its own.
int FinishOutput(int status) {
  // ferror catches a write that failed earlier in the run, which a final flush with nothing left
  // to send would not show.
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  // Kept at once, because the fclose below may change errno. It can be 0 when only an earlier
  // write had failed, and EIO is reported in that case.
  const int err = errno;
  // fclose stands first so that the stream is closed even when failed is already true.
  if (std::fclose(stdout) != 0 || failed) {
    if (!tavro::cli::g_outputFailureSaid)
      std::fprintf(stderr, "tavro-cli: cannot write to standard output: %s\n",
                   std::strerror(failed ? (err != 0 ? err : EIO) : errno));
    // So 0 and 5 become 1, while a 4 for an unrecognised chip stays 4.
    return status == tavro::cli::EXIT_OK || status == tavro::cli::EXIT_DIFFERENCE ? tavro::cli::EXIT_TRANSFER
                                                                                    : status;
  }
  return status;
}

int main(int argc, char** argv) {
  tavro::cli::PrepareConsole();
  tavro::cli::InstallStopHandlers();
  // Before any text is said: the outcome lines' language.
  tavro::cli::InstallLanguage([](const char* name) { return std::getenv(name); },
                              tavro::cli::CatalogueFolders(tavro::cli::ProgramFolder()));
  // Owns the characters that the pointers in utf8 refer to, so it must live, unchanged, until Run
  // has returned.
  std::vector<std::string> args = tavro::cli::Utf8Arguments(argc, argv);
  std::vector<char*> utf8;
  // Taken by reference: pointers into a copy would dangle after each turn of the loop.
  for (std::string& a : args) utf8.push_back(a.data());
  // Ends the array with a null pointer as C's argv does. The count passed to Run comes from args
  // and leaves it out.
  utf8.push_back(nullptr);
  // Run has returned before stdout is closed, so its locals are gone by then, the hold on the
  // programmer among them.
  const int status = FinishOutput(tavro::cli::Run(static_cast<int>(args.size()), utf8.data()));
  tavro::cli::StopHandlersDone();
  return status;
}
