// SPDX-License-Identifier: GPL-3.0-or-later
// tavro-virtual-programmer: programmers (and, asked for, one foreign device)
// made real HID devices of the kernel's through /dev/uhid, answered by the
// simulated programmer's firmware model, until SIGINT or SIGTERM.
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "device/sim/Firmware.h"
#include "device/sim/SimSetup.h"
#include "platform/uhid/Uhid.h"
#include "vprog/VirtualDevice.h"

namespace {

using namespace tavro;
using vprog::VirtualDevice;

// Turns each simulated-programmer setup on the command line into a HID device of the kernel's and
// answers its reports on a single thread until a signal sets g_stop. main works in phases: it
// parses the arguments, expands them to one setup per programmer, opens the log and a uhid channel
// per device, creates the devices, and then polls their channels. Setups, devices and found hidraw
// nodes run in the same order, and the label "1", "2", ... ties a device to its output lines. The
// devices share one log sink, and a slow answer from one of them delays the others.
constexpr const char* kProgram = "tavro-virtual-programmer";
// How long the kernel may take to show a new device's hidraw node.
constexpr auto kNodeTimeout = std::chrono::seconds(10);

// The limits and exit statuses in this text are kept by hand: 1 ... 64 is checked in ParseCount,
// {n} is expanded in main, and 1 and 2 are returned by Fail and Usage. Change them together.
constexpr const char* kUsage =
    "Usage: tavro-virtual-programmer [--count N] [--foreign] [--log FILE] SIM...\n"
    "\n"
    "Makes virtual 24Cxx programmers: real HID devices of the kernel's, made\n"
    "through /dev/uhid, which Tavro finds and uses like the real programmer\n"
    "(USB ids 6677:0002). They run in the foreground until SIGINT or SIGTERM,\n"
    "then go away. Linux only; needs the uhid module and write access to\n"
    "/dev/uhid (root, or a group given it).\n"
    "\n"
    "SIM is one programmer, in the form tavro and tavro-cli take with --simulate:\n"
    "  CHIP[:FILE][,fail-at=N][,unplug-at=N][,ident=CODE][,latency-us=N][,write-protect]\n"
    "  CHIP       24C02 ... 24C128, or none (a programmer with an empty socket)\n"
    "  FILE       the chip's contents, read at start, written back on every write\n"
    "  fail-at=N      the N-th report (from 1) is answered with an error (EIO), once\n"
    "  unplug-at=N    the N-th report is answered with an error and the device\n"
    "                 is destroyed: its hidraw node goes away\n"
    "  ident=CODE     the identification answers CODE\n"
    "  latency-us=N   every report takes N microseconds\n"
    "  write-protect  writes are acknowledged and change nothing\n"
    "\n"
    "Options:\n"
    "  --count N   N programmers (1 ... 64) from one SIM; a FILE must hold {n},\n"
    "              which becomes 1 ... N\n"
    "  --foreign   one more HID device with other ids (1234:5678, a keyboard's\n"
    "              descriptor), which refuses every report\n"
    "  --log FILE  appends a line per report any device received:\n"
    "              DEVICE KIND RNUM LEN (DEVICE 1, 2, ... or foreign; KIND get,\n"
    "              set or output; LEN the bytes received, or answered for get,\n"
    "              0 when refused)\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "\n"
    "Output: when every device exists, one line each, \"ready N /dev/hidrawK\"\n"
    "(\"ready foreign /dev/hidrawK\" for the foreign one); \"unplugged N\" when\n"
    "unplug-at took one away.\n"
    "Exit status: 0 after SIGINT or SIGTERM, 1 when the devices cannot be made,\n"
    "2 on a usage error.\n";

// Returns the status so that main can write return Usage(...). It prints to stderr, which leaves
// stdout to the ready and unplugged lines a script reads.
int Usage(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgram, message.c_str(), kProgram);
  return 2;
}

// For failures after the arguments were accepted. Returning its result from main still runs the
// destructors of the devices vector, so devices created before the failure are destroyed.
int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

// Plain decimal digits only, with no sign or blank. Three characters at most keep v at 999 or
// less, so it cannot overflow before the range check: "064" gives 64, "0064" and "65" are refused.
// count is left alone on failure.
bool ParseCount(const std::string& text, unsigned& count) {
  if (text.empty() || text.size() > 3) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v < 1 || v > 64) return false;
  count = v;
  return true;
}

// Replaces every occurrence: "{n}/chip{n}.bin" with "3" gives "3/chip3.bin". The search goes on
// behind the inserted text, so a replacement that contains what is not expanded again. what must
// not be empty.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The one thing the signal handler and the main loop share; this is the type the language lets a
// handler write.
volatile sig_atomic_t g_stop = 0;
// Just sets the flag, because little else may be done inside a signal handler. Destroying the
// devices is left to the ordinary end of main.
extern "C" void OnStop(int) { g_stop = 1; }

// SIGINT and SIGTERM stop it even where the shell that started it in the
// background ignores SIGINT for its children (a script's "prog &"): the
// devices must go away on either. SIGHUP too, unless ignored (nohup).
void InstallStopHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);  // no SA_RESTART: the wait returns at once
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  // A null new action only reads the present one. SIGHUP is taken over if it was not ignored at
  // start, so under nohup the program outlives its terminal.
  struct sigaction old {};
  ::sigaction(SIGHUP, nullptr, &old);
  if (old.sa_handler != SIG_IGN) ::sigaction(SIGHUP, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

// What the command line gave, still unexpanded: count applies to the one SIM, an empty log means
// no log file, and a text in sims may itself be a list.
struct Options {
  unsigned count = 1;
  bool foreign = false;
  std::string log;
  std::vector<std::string> sims;
};

}  // namespace

// Every usage error is found before the log file is opened or a channel asked for, so a mistyped
// command leaves nothing behind.
int main(int argc, char** argv) {
  Options opt;
  bool countGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes an option's value either from behind the first '=' or from the next argument, in which
    // case i moves on so that the loop does not read it again. "--log=a=b" gives "a=b". An empty
    // value counts as given, so the callers check for it.
    auto value = [&](std::string& out) {
      const std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        out = arg.substr(eq + 1);
        return true;
      }
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("%s %s\n", kProgram, TAVRO_VERSION);
      return 0;
    }
    if (arg == "--foreign") {
      opt.foreign = true;
    } else if (arg == "--count" || arg.rfind("--count=", 0) == 0) {
      std::string v;
      if (!value(v)) return Usage("--count needs a number");
      if (!ParseCount(v, opt.count)) return Usage("bad value for --count: '" + v + "' (expected 1 ... 64)");
      countGiven = true;
    } else if (arg == "--log" || arg.rfind("--log=", 0) == 0) {
      if (!value(opt.log) || opt.log.empty()) return Usage("--log needs a file name");
    } else if (arg == "--") {
      // Behind "--" everything is a SIM, even with a leading '-'. The inner loop advances the same
      // i, which ends the outer loop too.
      for (++i; i < argc; ++i) opt.sims.push_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here, its length being 1; it goes on as a SIM for the parser to
      // judge.
      return Usage("unknown option '" + arg + "'");
    } else {
      opt.sims.push_back(arg);
    }
  }
  if (opt.sims.empty()) return Usage("no programmer given (SIM, for example 24C16:chip.bin)");

  // Each argument is a SIM or, as --simulate takes it, a list SIM;SIM;...
  std::vector<device::sim::SimSetup> parsed;
  for (const std::string& text : opt.sims) {
    std::string error;
    // A list adds its entries in place, so numbering runs across the arguments: "A;B" followed by
    // C become programmers 1, 2 and 3.
    if (device::sim::IsSimSetupList(text)) {
      std::vector<device::sim::SimEntry> entries;
      if (!device::sim::ParseSimSetupList(text, entries, error, "SIM")) return Usage(error);
      for (const device::sim::SimEntry& e : entries) {
        if (!e.socketFile.empty())
          return Usage("socket= is for the in-process simulator (--simulate); here a programmer keeps its chip");
        parsed.push_back(e.setup);
      }
    } else {
      device::sim::SimSetup setup;
      if (!device::sim::ParseSimSetup(text, setup, error, "SIM")) return Usage(error);
      parsed.push_back(setup);
    }
  }
  // Counts the parsed setups and not the arguments, so a single list of two SIMs with --count 2 is
  // refused as well.
  if (countGiven && opt.count > 1 && parsed.size() > 1)
    return Usage("--count makes several programmers from one SIM, and " + std::to_string(parsed.size()) +
                 " are given");

  // One setup per programmer, in creation order.
  std::vector<device::sim::SimSetup> setups;
  // The chip file names handed out so far, after {n} was replaced. Two firmware models writing
  // back to one file would overwrite each other's contents.
  std::set<std::string> files;
  for (const device::sim::SimSetup& setup : parsed) {
    if (setup.socket == device::sim::SimSocket::Absent)
      return Usage("'absent' makes no programmer; leave it out");
    // A setup without a file passes, since its copies have no file to share.
    if (opt.count > 1 && !setup.file.empty() && setup.file.find("{n}") == std::string::npos)
      return Usage("--count " + std::to_string(opt.count) + " needs {n} in the chip file's name ('" +
                   setup.file + "'), so each programmer has a file of its own");
    // Also runs for a count of 1, where chip{n}.bin becomes chip1.bin. With --count 3 it gives
    // chip1.bin, chip2.bin and chip3.bin.
    for (unsigned n = 1; n <= opt.count; ++n) {
      device::sim::SimSetup one = setup;
      one.file = Replace(setup.file, "{n}", std::to_string(n));
      if (!one.file.empty() && !files.insert(one.file).second)
        return Usage("two programmers on one chip file ('" + one.file + "')");
      setups.push_back(one);
    }
  }

  std::FILE* log = nullptr;
  if (!opt.log.empty()) {
    // Append mode keeps the lines of earlier runs.
    log = std::fopen(opt.log.c_str(), "a");
    if (log == nullptr) return Fail("cannot open log file '" + opt.log + "': " + std::strerror(errno));
  }
  // Flushes after each line. VirtualDevice logs a get or set before it sends the reply, so the
  // line is in the file by the time the caller's ioctl returns.
  auto sink = [log](const std::string& line) {
    if (log == nullptr) return;
    std::fprintf(log, "%s\n", line.c_str());
    std::fflush(log);
  };

  // The tests point this elsewhere to see the messages of a missing device.
  const char* pathOverride = std::getenv("TAVRO_VPROG_UHID");
  const std::string uhidPath = pathOverride != nullptr && *pathOverride ? pathOverride : platform::uhid::kUhidPath;
  // Opens one channel per call, as each device needs its own. On failure the errno is turned into
  // advice: a missing node, missing rights and a path that is no uhid device need different
  // remedies.
  auto open = [&](std::unique_ptr<platform::uhid::UhidChannel>& channel, std::string& error) {
    int err = 0;
    channel = platform::uhid::OpenUhid(uhidPath, &err);
    if (channel) return true;
    if (err == ENOENT || err == ENODEV || err == ENXIO)
      error = uhidPath + " is missing (load the kernel module: modprobe uhid)";
    else if (err == EACCES || err == EPERM)
      error = "cannot open " + uhidPath + ": " + std::strerror(err) +
              " (run it as root, or as a member of a group with read and write access to " + uhidPath + ")";
    else if (err == ENOTTY)
      error = uhidPath + " is not the kernel's uhid device (not a character device)";
    else
      error = "cannot open " + uhidPath + ": " + std::strerror(err);
    return false;
  };

  // FindHidrawByUniq finds a device's node by this string. The process id keeps two running
  // instances apart, and the label keeps the devices of one apart, as in "tavro-vprog-4711-2".
  const std::string uniqBase = "tavro-vprog-" + std::to_string(::getpid()) + "-";
  std::vector<std::unique_ptr<VirtualDevice>> devices;
  for (std::size_t i = 0; i < setups.size(); ++i) {
    std::string error;
    // Firmware models and channels are all made before the first Create, so a bad chip file or a
    // missing /dev/uhid is reported before the kernel shows any device.
    std::unique_ptr<device::sim::Firmware> firmware = device::sim::Firmware::Create(setups[i], error);
    if (!firmware) return Fail(error);
    std::unique_ptr<platform::uhid::UhidChannel> channel;
    if (!open(channel, error)) return Fail(error);
    const std::string label = std::to_string(i + 1);
    devices.push_back(VirtualDevice::MakeProgrammer(std::move(channel), std::move(firmware), label,
                                                    uniqBase + label, sink));
  }
  if (opt.foreign) {
    std::string error;
    std::unique_ptr<platform::uhid::UhidChannel> channel;
    if (!open(channel, error)) return Fail(error);
    devices.push_back(VirtualDevice::MakeForeign(std::move(channel), "foreign", uniqBase + "foreign", sink));
  }

  // Must come before the first Create: from here on a signal sets the flag, and devices that exist
  // are destroyed on the way out.
  InstallStopHandlers();
  for (auto& d : devices) {
    std::string error;
    if (!d->Create(error)) return Fail("device " + d->Label() + ": " + error);
  }

  // Serves the events until asked to stop; the hidraw nodes are looked for
  // meanwhile (the kernel may ask a device something before it shows it).
  std::vector<std::string> nodes(devices.size());
  // Turns true once and stays so; until then each turn of the loop looks for the missing nodes.
  bool ready = false;
  const auto started = std::chrono::steady_clock::now();
  while (g_stop == 0) {
    if (!ready) {
      // Assumed true until an existing device without a node says otherwise. A device that has
      // already gone is not waited for.
      ready = true;
      for (std::size_t i = 0; i < devices.size(); ++i) {
        if (nodes[i].empty() && devices[i]->Exists()) nodes[i] = platform::uhid::FindHidrawByUniq(devices[i]->Uniq());
        if (nodes[i].empty() && devices[i]->Exists()) ready = false;
      }
      if (ready) {
        for (std::size_t i = 0; i < devices.size(); ++i)
          if (!nodes[i].empty()) std::printf("ready %s %s\n", devices[i]->Label().c_str(), nodes[i].c_str());
        // Output to a pipe or file is buffered in blocks; without the flush a script waiting for
        // the ready lines would not see them.
        std::fflush(stdout);
      } else if (std::chrono::steady_clock::now() - started > kNodeTimeout) {
        for (std::size_t i = 0; i < devices.size(); ++i)
          if (nodes[i].empty() && devices[i]->Exists())
            return Fail("device " + devices[i]->Label() +
                        ": no hidraw node appeared for it within 10 s (are the hid-generic and hidraw drivers there?)");
      }
    }
    // Built anew each turn because devices can go away. fds[k] belongs to polled[k]. With no
    // device left, poll just sleeps and the program stays until it is told to stop.
    std::vector<pollfd> fds;
    std::vector<VirtualDevice*> polled;
    for (auto& d : devices) {
      if (!d->Exists()) continue;
      fds.push_back({d->PollFd(), POLLIN, 0});
      polled.push_back(d.get());
    }
    // Short waits while looking for nodes; otherwise long enough to idle,
    // short enough to see a stop request that came just before the wait.
    const int r = ::poll(fds.data(), fds.size(), ready ? 200 : 10);
    // EINTR is a signal's doing; the loop condition then looks at g_stop.
    if (r < 0 && errno != EINTR) return Fail(std::string("poll: ") + std::strerror(errno));
    for (std::size_t k = 0; r > 0 && k < fds.size(); ++k) {
      // Errors and hang-ups go to Pump as well, whose failed read reports the lost channel.
      // Skipped here, they would make poll return at once, turn after turn.
      if ((fds[k].revents & (POLLIN | POLLERR | POLLHUP)) == 0) continue;
      // Takes one event per device and turn, so a busy device cannot starve the rest; an event
      // still waiting makes the next poll return at once.
      switch (polled[k]->Pump()) {
        case VirtualDevice::Outcome::Handled:
          break;
        // Pump has already destroyed the device, after answering the report that unplugged it.
        case VirtualDevice::Outcome::Unplugged:
          std::printf("unplugged %s\n", polled[k]->Label().c_str());
          std::fflush(stdout);
          break;
        case VirtualDevice::Outcome::ChannelLost:
          std::fprintf(stderr, "%s: device %s: lost its channel to the kernel: %s\n", kProgram,
                       polled[k]->Label().c_str(), std::strerror(errno));
          // Pump leaves a device with a lost channel marked as existing. Destroy clears that, so
          // it is not polled again.
          polled[k]->Destroy();
          break;
      }
    }
  }
  // The devices hold copies of the sink, so they go before the log file it writes to is closed.
  devices.clear();  // destroys every device still there
  if (log != nullptr) std::fclose(log);
  return 0;
}
