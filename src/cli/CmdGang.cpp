// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Gang.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/Interrupt.h"
#include "cli/Json.h"
#include "cli/Report.h"
#include "cli/Terminal.h"
#include "device/DeviceChoice.h"
#include "device/HidBackend.h"
#include "device/Programmer.h"
#include "dumpfile/Checksum.h"
#include "dumpfile/DumpFile.h"
#include "dumpfile/DumpFormat.h"
#include "ops/OpStatus.h"
#include "ops/Operations.h"
#include "platform/FileNames.h"
#include "platform/Tone.h"
#include "res/Resources.h"

namespace tavro::cli {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// How often a waiting loop asks the programmer for its chip: quick enough
// for a hand putting a chip in, and a few transfers a second at most.
constexpr auto kPollInterval = 100ms;

bool IsAllDigits(const std::string& s) {
  // An empty string is no number. RunGang depends on that for lists such as "1,,2" or "1,": their
  // empty part fails here, becomes 0 there and is refused as an unknown programmer.
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// "1,3": numbers of `list`, not a path.
bool IsNumberList(const std::string& s) {
  // A single number such as "2" passes too, and so does a stray ",", so a caller that means
  // several programmers must also look for the comma, as Wanted does.
  return !s.empty() && s.find_first_not_of("0123456789,") == std::string::npos;
}

// One programmer to work on. The number counts from 1 in the order of device::ProgrammerPaths();
// it is 0 for a path the user gave that is not in that order.
struct Target {
  int number = 0;  // its number in `list`
  std::string path;
};

// The front end of one worker: the operation's progress for the combined
// progress line, and the image it read. Only its worker calls it; the
// progress line reads the counts.
class GangHost final : public ops::OpsHost {
 public:
  // Sent and posted notifications are handled alike, at once and on the calling thread: a store
  // into one atomic needs no hand-off to the main thread.
  void SendStatus(const ops::OpStatus& s) override { Take(s); }
  void PostStatus(const ops::OpStatus& s) override { Take(s); }
  void Tone(unsigned, unsigned) override {}
  void EnableDeviceCommands(bool) override {}
  int GetChipSelection() override { return m_selection; }
  void SetChipSelection(int index) override { m_selection = index; }
  void SetChipType(ops::ChipType type) override { m_selection = type; }
  // Returns exactly count bytes whatever the image holds: a longer image is cut, and a shorter one
  // is continued with 0xFF. With 3 bytes held and count 5, the last two are 0xFF.
  std::vector<std::uint8_t> CopyImage(std::size_t count) override {
    Bytes out(count, 0xFF);
    std::copy_n(m_image.begin(), std::min(count, m_image.size()), out.begin());
    return out;
  }
  void ReplaceImage(std::vector<std::uint8_t> bytes) override { m_image = std::move(bytes); }

  Bytes& Image() { return m_image; }
  // Percent of the running operation, -1 when none runs.
  int Percent() const { return m_percent.load(std::memory_order_relaxed); }
  void Idle() { m_percent.store(-1, std::memory_order_relaxed); }

 private:
  // Blocks count from 0, so block 31 of 128 gives 32 * 100 / 128 = 25. A state other than the two
  // final ones starts the operation at 0. The final states leave the last percentage standing;
  // RunStep clears it with Idle once the job has returned.
  void Take(const ops::OpStatus& s) {
    if (s.kind == ops::OPSTATUS_STEP && s.blocks > 0)
      m_percent.store((s.block + 1) * 100 / s.blocks, std::memory_order_relaxed);
    else if (s.kind == ops::OPSTATUS_STATE && s.state != ops::STATE_SUCCESS && s.state != ops::STATE_FAILED)
      m_percent.store(0, std::memory_order_relaxed);
  }

  Bytes m_image;
  int m_selection = 0;
  std::atomic<int> m_percent{-1};
};

// One chip's result on one programmer.
struct ChipResult {
  // DoChip fills this as it goes, so a failure keeps what was learnt before it: the chip type, the
  // serial number, the digest. The defaults describe success; Fail overwrites code, outcome and
  // text together. serialState is empty until a number is taken, then "spoiled", then "used".
  int code = EXIT_OK;
  std::string outcome = "success";  // the log's word
  std::string text;                 // what happened, in English
  int chipType = -1;
  std::uint32_t bytes = 0;
  std::optional<std::uint64_t> serial;
  std::string serialState;
  std::string sha256;
  std::string file;  // read: the file written
  std::chrono::system_clock::time_point time;
  double seconds = 0;
};

// What the workers share. The log's appends are whole lines in one write
// each; the output lines are written under outMutex.
struct Context {
  // Held by reference, so the request must outlive the context and the workers. RunGang joins its
  // threads before it returns, which keeps that true.
  const GangRequest& req;
  std::optional<int> wanted;  // --chip
  ChipLog log;
  std::mutex outMutex;
  // Separate from outMutex, so that one programmer's signal does not hold up the others' result
  // lines or the progress line.
  std::mutex toneMutex;
  bool progress = false;
  // Goes from false to true once, set by RunGang's main thread; the loops read it without a lock,
  // hence the atomic.
  std::atomic<bool> stopping{false};
  std::mutex waitMutex;
  std::condition_variable waitCv;
  // The loop's tally.
  std::mutex tallyMutex;
  // Written under tallyMutex while workers run. RunGang reads these without the lock, which is
  // correct only after the joins.
  int chipsDone = 0, chipsFailed = 0;
  std::vector<std::uint64_t> serialsUsed, serialsSpoiled;

  explicit Context(const GangRequest& r) : req(r) {}

  // Sleeps for d unless a stop is asked for; false when it is.
  bool Pause(Clock::duration d) {
    std::unique_lock<std::mutex> lock(waitMutex);
    // With a predicate, wait_for returns the predicate's value, hence the negation: a timeout
    // without a stop gives true. The predicate also keeps a notification from a worker that merely
    // finished from cutting the sleep short.
    return !waitCv.wait_for(lock, d, [this] { return stopping.load(); });
  }
};

// Returns the same result it was given, so that a caller can record a failure and return it in one
// statement. Fields other than these three keep what they held.
ChipResult& Fail(ChipResult& r, int code, const char* outcome, const std::string& text) {
  r.code = code;
  r.outcome = outcome;
  r.text = text;
  return r;
}

std::string HexAddr(std::uint32_t v) { return Hex(v, 4); }

// The identification of the chip in the programmer: its code, or nullopt
// when the programmer is not there or a transfer failed.
std::optional<std::int8_t> Probe(const device::ProgrammerLink& link, ops::ChipType probeType) {
  // Opens and closes the programmer for this one question, so nothing is held between two polls
  // and DoChip can take its own hold afterwards. Any result of Open but Ok gives nullopt, a busy
  // programmer included.
  device::DeviceHandle h = device::INVALID_DEVICE_HANDLE;
  if (device::HidDevice::Open(link, h, device::PROGRAMMER_VENDOR_ID, nullptr, device::PROGRAMMER_PRODUCT_ID,
                              nullptr) != device::DeviceResult::Ok)
    return std::nullopt;
  std::int8_t code = 0;
  // The chip type is selected before the identification is asked for, and a failed selection skips
  // the second transfer. The handle is closed before ok is looked at, so both outcomes release it.
  const bool ok = device::Programmer::SelectChip(h, probeType) == device::DeviceResult::Ok &&
                  device::Programmer::Identify(h, code) == device::DeviceResult::Ok;
  device::HidDevice::Close(h);
  if (!ok) return std::nullopt;
  return code;
}

// Runs one operation of the job's kind and says how it ended, in r.
bool RunStep(GangHost& host, const ops::WorkerJob& job, ChipResult& r, ops::WorkerReport& rep) {
  // True means the operation ran to its end, not that the chip is good: a difference also returns
  // true, and the caller must look at rep.outcome. On the failures handled here r already holds
  // the code and text, so the caller just returns it.
  rep = ops::RunJob(host, job);
  host.Idle();
  switch (rep.outcome) {
    case ops::WorkerOutcome::Success:
    case ops::WorkerOutcome::Difference: return true;
    case ops::WorkerOutcome::Absent: Fail(r, EXIT_NO_PROGRAMMER, "absent", "the programmer is gone"); return false;
    case ops::WorkerOutcome::Stopped: Fail(r, EXIT_TRANSFER, "failed", "the operation was stopped"); return false;
    case ops::WorkerOutcome::TransferFailed: {
      std::string text = "a transfer to the programmer failed";
      if (job.kind == ops::OpKind::Write || job.kind == ops::OpKind::Erase) {
        const char* done = job.kind == ops::OpKind::Write ? "written" : "erased";
        // bytesDone splits the chip into what is certain and what is not. With 64 bytes done the
        // text names addresses 0 to 63 as finished; if a block failed, the block that starts at
        // address 64 is named as possibly changed in part. With none done there is no last address
        // to name, so the text says "nothing" instead of computing 0 - 1.
        text += "; " + (rep.bytesDone == 0 ? std::string("nothing ") + done
                                           : "0x0000-" + HexAddr(rep.bytesDone - 1) + " " + done) +
                (rep.failedBlock ? ", " + HexAddr(rep.bytesDone) + "-" +
                                       HexAddr(rep.bytesDone + device::WRITE_BLOCK_SIZE - 1) + " may be " + done +
                                       " in part"
                                 : "");
      }
      Fail(r, EXIT_TRANSFER, "failed", text);
      return false;
    }
  }
  return false;
}

// The image to write or compare with for a chip of capacity bytes: the
// file's bytes, the fill where it gives none, or (a record file without
// --fill) the chip's own bytes there, read first.
bool PrepareImage(Context& ctx, GangHost& host, const ops::WorkerJob& base, Bytes& image, ChipResult& r) {
  // DoChip passes job as base and job.image as image, so image is part of base. It is therefore
  // assigned last, after base has been used for the final time.
  const DataOptions& o = ctx.req.data;
  // The file is loaded again for each chip, with the capacity of the chip that was found. In a
  // loop, a file changed between two chips takes effect with the next one.
  dumpfile::LoadedInput dump = dumpfile::LoadDumpAs(platform::PathFromUtf8(ctx.req.file), base.capacity, o.format);
  if (!dump.error.empty() || dump.fileSize == 0) {
    Fail(r, EXIT_USAGE, "failed", dump.error.empty() ? ctx.req.file + " is empty" : dump.error);
    return false;
  }
  const std::uint8_t fill = o.fill.value_or(0xFF);
  const bool records = dump.format != dumpfile::DumpFormat::Binary;
  // A binary file has no gaps, just a missing tail: 1000 bytes for a chip of 2048 leave 1000 to
  // 2047 to the fill. A record file can leave holes anywhere, so it is checked byte by byte
  // through dump.given.
  if (!records && dump.fileSize < base.capacity) {
    std::fill(dump.bytes.begin() + static_cast<std::ptrdiff_t>(dump.fileSize), dump.bytes.end(), fill);
  } else if (records && dump.fileSize < base.capacity) {
    if (o.fill) {
      for (std::size_t i = 0; i < base.capacity; ++i)
        if (!dump.given[i]) dump.bytes[i] = fill;
    } else {
      // A copy of the job is turned into a read, so the caller's job keeps its kind. The bytes
      // that the file leaves out then go back to the chip as they were read, and a later verify
      // compares them too.
      ops::WorkerJob read = base;
      read.kind = ops::OpKind::Read;
      ops::WorkerReport rep;
      if (!RunStep(host, read, r, rep)) return false;
      for (std::size_t i = 0; i < base.capacity; ++i)
        if (!dump.given[i]) dump.bytes[i] = host.Image()[i];
    }
  }
  dump.bytes.resize(base.capacity, fill);
  image = std::move(dump.bytes);
  return true;
}

std::string Sha(const Bytes& b) { return dumpfile::DigestHex(dumpfile::Sha256(b.data(), b.size())); }

// One chip on one programmer, from the hold to the last byte: the
// programmer is held (its lock taken) for the whole of it.
ChipResult DoChip(Context& ctx, const Target& t, GangHost& host) {
  // The order of the steps matters: hold the programmer, identify the chip, compare it with
  // --chip, prepare the image, take a serial number, and only then write. Each refusal before the
  // write leaves the chip's contents alone, and those before the serial step use up no number.
  ChipResult r;
  r.time = std::chrono::system_clock::now();
  const Clock::time_point began = Clock::now();
  const device::ProgrammerLink link{&device::CurrentHidPlatform(), t.path};
  const std::string& cmd = ctx.req.command;

  // Each return from DoChip passes through this, so the duration is set for failures as well. It
  // hands back r itself, which lets Fail fill in the same object.
  auto finish = [&]() -> ChipResult& {
    r.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    return r;
  };

  device::DeviceHandle hold = device::INVALID_DEVICE_HANDLE;
  const device::DeviceResult held = device::HidDevice::Open(link, hold, device::PROGRAMMER_VENDOR_ID, nullptr,
                                                            device::PROGRAMMER_PRODUCT_ID, nullptr);
  // Busy is told apart from absent, because the programmer is there and the user can free it by
  // ending the other program.
  if (held == device::DeviceResult::Busy)
    return Fail(finish(), EXIT_TRANSFER, "busy", "busy: another program is using the programmer");
  if (held != device::DeviceResult::Ok) return Fail(finish(), EXIT_NO_PROGRAMMER, "absent", "no programmer found");
  // Closes the hold on whichever return is taken. It is created after the open has succeeded, so a
  // failed open closes nothing.
  struct Release {
    device::DeviceHandle h;
    ~Release() { device::HidDevice::Close(h); }
  } release{hold};

  std::int8_t code = 0;
  const ops::ChipType probeType = ctx.wanted ? ops::ChipType(*ctx.wanted) : device::DEFAULT_CHIP_TYPE;
  if (device::Programmer::SelectChip(hold, probeType) != device::DeviceResult::Ok ||
      device::Programmer::Identify(hold, code) != device::DeviceResult::Ok)
    return Fail(finish(), EXIT_TRANSFER, "failed", "a transfer to the programmer failed; nothing was done");
  switch (ops::ClassifyIdent(code)) {
    case ops::IdentClass::HardwareError:
      return Fail(finish(), EXIT_CHIP, "chip", "hardware error: no chip answers (identification 0)");
    case ops::IdentClass::NotRecognised:
      return Fail(finish(), EXIT_CHIP, "chip", "chip not recognised (identification " + std::to_string(code) + ")");
    case ops::IdentClass::Chip: break;
  }
  // Identification codes of chips start at 1 and the chip table at 0: code 1 is entry 0. The two
  // classes rejected above must stay ahead of this line, as the result is used as an index.
  r.chipType = code - 1;
  if (ctx.wanted && r.chipType != *ctx.wanted)
    return Fail(finish(), EXIT_CHIP, "chip",
                "the chip is a " + ChipName(r.chipType) + ", not a " + ChipName(*ctx.wanted) + "; nothing was done");

  ops::WorkerJob job;
  job.chipType = ops::ChipType(r.chipType);
  job.capacity = device::ChipTable[job.chipType].capacity();
  job.programmer = link;
  host.SetChipType(job.chipType);
  const std::string bytesText = std::to_string(job.capacity) + " bytes";
  ops::WorkerReport rep;

  if (cmd == "write" || cmd == "verify") {
    // Comes before the serial number is taken, so a file that cannot be loaded, or a failed read
    // to fill its gaps, costs no number.
    if (!PrepareImage(ctx, host, job, job.image, r)) return finish();
    if (ctx.req.gang.serial) {
      const SerialSpec& s = *ctx.req.gang.serial;
      // Also checked before a number is taken. The end of the field may equal the capacity: with
      // 2048 bytes, 4 bytes at 2044 fit (2048), while 4 at 2045 (2049) are refused.
      if (std::size_t(s.address) + s.length > job.capacity)
        return Fail(finish(), EXIT_USAGE, "refused",
                    "the serial number's bytes " + HexAddr(s.address) + "-" + HexAddr(s.address + s.length - 1) +
                        " lie beyond the " + ChipName(r.chipType) + "; nothing was written");
      std::uint64_t number = 0;
      std::string error;
      switch (TakeSerial(ctx.req.gang.serialFile, ctx.req.gang.serialStart, SerialLimit(s), number, error)) {
        case TakeResult::Taken: break;
        case TakeResult::Exhausted:
          return Fail(finish(), EXIT_USAGE, "refused",
                      "serial number " + std::to_string(number) + " does not fit in " + std::to_string(s.length) +
                          " byte" + (s.length == 1 ? "" : "s") + "; nothing was written");
        case TakeResult::Failed: return Fail(finish(), EXIT_TRANSFER, "failed", error + "; nothing was written");
      }
      // From here the number is gone from the sequence, whether or not the write works. Marking it
      // spoiled first means that every failing return below reports it correctly without code of
      // its own.
      PutSerial(s, number, job.image);
      r.serial = number;
      r.serialState = "spoiled";  // until the chip holds it
    }
    // Taken after the serial number is put in, so the digest is that of this chip's own image; two
    // chips with different numbers get different digests from one file.
    r.sha256 = Sha(job.image);
    r.bytes = job.capacity;
    job.kind = cmd == "write" ? ops::OpKind::Write : ops::OpKind::Verify;
    if (!RunStep(host, job, r, rep)) return finish();
    if (job.kind == ops::OpKind::Write && ctx.req.data.verifyAfterWrite) {
      // The same job, and so the same image with its serial number, is compared with the chip. The
      // second step overwrites rep, so the test for a difference below sees the outcome of the
      // verify and not of the write.
      job.kind = ops::OpKind::Verify;
      if (!RunStep(host, job, r, rep)) return finish();
    }
    if (rep.outcome == ops::WorkerOutcome::Difference) {
      const ops::VerifyDifference& d = *rep.difference;
      return Fail(finish(), EXIT_DIFFERENCE, "difference",
                  std::string(cmd == "write" ? "the chip differs from the image written" : "the chip differs from the file") +
                      ": first at " + HexAddr(d.address) + ", " + (cmd == "write" ? "image " : "file ") +
                      Hex(d.expected, 2) + ", chip " + Hex(d.found, 2));
    }
    // Reached only when the write, and the verify if one was asked for, ended without a failure or
    // a difference.
    if (r.serial) r.serialState = "used";
    r.text = cmd == "verify" ? "the chip equals the file in all " + bytesText
                             : bytesText + " written" + (ctx.req.data.verifyAfterWrite ? " and verified" : "");
    return finish();
  }
  if (cmd == "erase") {
    job.kind = ops::OpKind::Erase;
    // Worked out from the capacity, not read back: it is the digest of a chip that holds 0xFF
    // throughout.
    r.sha256 = Sha(Bytes(job.capacity, 0xFF));
    r.bytes = job.capacity;
    if (!RunStep(host, job, r, rep)) return finish();
    r.text = bytesText + " erased";
    return finish();
  }
  // read, blank
  job.kind = ops::OpKind::Read;
  if (!RunStep(host, job, r, rep)) return finish();
  const Bytes& got = host.Image();
  // The blank check depends on this: a short read of nothing but 0xFF would otherwise count as an
  // empty chip.
  if (got.size() != job.capacity) return Fail(finish(), EXIT_TRANSFER, "failed", "the read returned the wrong size");
  r.sha256 = Sha(got);
  r.bytes = job.capacity;
  if (ctx.req.gang.serial) r.serial = GetSerial(*ctx.req.gang.serial, got);
  if (cmd == "blank") {
    const auto other = std::find_if(got.begin(), got.end(), [](std::uint8_t b) { return b != 0xFF; });
    if (other != got.end()) {
      const auto at = std::uint32_t(other - got.begin());
      return Fail(finish(), EXIT_DIFFERENCE, "not-blank",
                  "not blank: " + HexAddr(at) + " holds " + Hex(*other, 2));
    }
    r.text = "all " + bytesText + " are 0xFF";
    return finish();
  }
  const std::string& pattern = ctx.req.file;
  // ExpandNamePattern leaves {serial} as it stands when there is no number, so without this test a
  // file with the literal braces in its name would be written.
  if (pattern.find("{serial}") != std::string::npos && !r.serial)
    return Fail(finish(), EXIT_TRANSFER, "failed",
                ctx.req.gang.serial ? "the chip holds no serial number at the --serial place; no file was written"
                                    : "{serial} in the name needs --serial ADDR:LEN[:FORMAT]; no file was written");
  r.file = ExpandNamePattern(pattern, t.number, r.serial);
  // The format follows from the expanded name, not from the pattern, together with the user's
  // options.
  const std::string err = dumpfile::WriteDumpAtomic(platform::PathFromUtf8(r.file), got,
                                                    FormatFor(ctx.req.data, r.file), ctx.req.data.recordSize,
                                                    ChipName(r.chipType));
  if (!err.empty()) return Fail(finish(), EXIT_TRANSFER, "failed", err);
  r.text = bytesText + " read into " + r.file;
  return finish();
}

// Call it with outMutex held while workers run, or the erase sequence can land in the middle of
// another thread's output. RunGang's last call needs no lock, as the workers have been joined.
void ClearProgress(Context& ctx) {
  if (ctx.progress) std::fputs("\r\033[K", stderr);
}

// The line, the --json object and the log record of one chip.
void Report(Context& ctx, const Target& t, const ChipResult& r) {
  // The type is still -1 when the programmer could not be opened or the chip was not identified;
  // the name then stays empty and is left out of the line and the JSON object.
  const std::string chip = r.chipType >= 0 ? ChipName(r.chipType) : std::string();
  if (ctx.log.IsOpen()) {
    ChipRecord rec;
    rec.time = r.time;
    rec.programmer = t.path;
    rec.chip = chip;
    rec.operation = ctx.req.command;
    rec.outcome = r.outcome;
    rec.exit = r.code;
    rec.serial = r.serial;
    rec.serialState = ctx.req.command == "write" ? r.serialState : std::string();
    rec.sha256 = r.sha256;
    rec.bytes = r.bytes;
    rec.seconds = r.seconds;
    // A failed append is said but does not change the chip's result. The lock for the message
    // lives in this inner block, since the same mutex, which is not recursive, is taken again
    // below for the result.
    if (!ctx.log.Add(rec)) {
      std::lock_guard<std::mutex> lock(ctx.outMutex);
      Error("cannot append to the log " + ctx.req.gang.log);
    }
  }
  // The line for a good write on a 2048-byte chip ends in "(success: 2048 bytes written and
  // verified; serial 7)"; had it failed after the number was taken, it would end in "serial 7
  // spoiled". A read names the number without a state, because it uses none up.
  std::string english = (r.code == EXIT_OK ? "success: " : "failed: ") + r.text;
  if (r.serial && ctx.req.command == "write")
    english += "; serial " + std::to_string(*r.serial) + (r.serialState == "spoiled" ? " spoiled" : "");
  else if (r.serial)
    english += "; serial " + std::to_string(*r.serial);
  std::lock_guard<std::mutex> lock(ctx.outMutex);
  if (JsonRequested()) {
    JsonObject o;
    o.Str("command", ctx.req.command).Num("programmer", t.number).Str("path", t.path).Num("exit", r.code);
    o.Str("outcome", r.outcome);
    if (!chip.empty()) o.Str("chip", chip).Num("capacity", device::ChipTable[r.chipType].capacity());
    if (r.serial) o.Num("serial", static_cast<std::int64_t>(*r.serial));
    if (!r.serialState.empty() && ctx.req.command == "write") o.Str("serial_state", r.serialState);
    if (!r.sha256.empty()) o.Str("sha256", r.sha256);
    if (!r.file.empty()) o.Str("file", r.file);
    o.Str("message", english);
    PrintJson(o);
  } else {
    // The progress line stands without a newline, so it is wiped before the result is printed.
    // DrawProgress puts it back on the main thread's next round.
    ClearProgress(ctx);
    std::printf("%d %s: %s%s%s (%s)\n", t.number, t.path.c_str(), chip.c_str(), chip.empty() ? "" : ": ",
                res::Tr(r.code == EXIT_OK ? res::TEXT_STATE_SUCCESS : res::TEXT_STATE_FAILURE).c_str(),
                english.c_str());
    std::fflush(stdout);
  }
}

void Beep(Context& ctx, bool success) {
  if (ctx.req.gang.quiet) return;
  // One sound device: the programmers' signals one after another.
  std::lock_guard<std::mutex> lock(ctx.toneMutex);
  if (success) {
    platform::PlayTone(ops::TONE_SUCCESS.hz, ops::TONE_SUCCESS.ms);
  } else {
    for (const ops::ToneSpec& s : ops::TONES_FAILURE) platform::PlayTone(s.hz, s.ms);
  }
}

// Called once per finished chip, in a single run as well as in a loop. A number goes to exactly
// one of the two lists, in the order the chips finished, which need not be the order of the
// numbers.
void Tally(Context& ctx, const ChipResult& r) {
  std::lock_guard<std::mutex> lock(ctx.tallyMutex);
  ++ctx.chipsDone;
  if (r.code != EXIT_OK) ++ctx.chipsFailed;
  if (r.serial && ctx.req.command == "write")
    (r.serialState == "used" ? ctx.serialsUsed : ctx.serialsSpoiled).push_back(*r.serial);
}

// The loop of one programmer: wait for a chip, do it, signal, wait for its
// removal; until a stop is asked for, which is looked at between chips only.
void LoopOn(Context& ctx, const Target& t, GangHost& host) {
  const device::ProgrammerLink link{&device::CurrentHidPlatform(), t.path};
  const ops::ChipType probeType = ctx.wanted ? ops::ChipType(*ctx.wanted) : device::DEFAULT_CHIP_TYPE;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(ctx.outMutex);
      ClearProgress(ctx);
      std::fprintf(stderr, "%d %s: waiting for a chip\n", t.number, t.path.c_str());
    }
    // A chip: any answer but 0 (no chip) from a programmer that is there.
    for (;;) {
      // Looked at before the first probe, so a loop does not start another chip once a stop was
      // asked for.
      if (ctx.stopping) return;
      const std::optional<std::int8_t> id = Probe(link, probeType);
      // A chip with an unknown identification also ends the wait: DoChip then reports it as not
      // recognised, and the user is not left waiting in silence.
      if (id && *id != device::IDENT_HARDWARE_ERROR) break;
      if (!ctx.Pause(kPollInterval)) return;
    }
    const ChipResult r = DoChip(ctx, t, host);
    Report(ctx, t, r);
    Tally(ctx, r);
    Beep(ctx, r.code == EXIT_OK);
    // Removed: identification 0, or the programmer gone with it.
    for (;;) {
      // Without this wait the chip just done would be found again at once, and a write with serial
      // numbers would spend a new number on it at each turn.
      const std::optional<std::int8_t> id = Probe(link, probeType);
      if (!id || *id == device::IDENT_HARDWARE_ERROR) break;
      if (!ctx.Pause(kPollInterval)) return;
    }
  }
}

// "[1] 45%  [2] 30%" on stderr, within the terminal's width.
void DrawProgress(Context& ctx, const std::vector<Target>& targets, const std::vector<std::unique_ptr<GangHost>>& hosts) {
  // targets and hosts run in parallel: entry i of both belongs to worker i. The text is built
  // before the lock is taken, so workers with a result to print wait only for the output itself.
  std::string line;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const int p = hosts[i]->Percent();
    char part[32];
    if (p < 0) std::snprintf(part, sizeof part, "[%d] --  ", targets[i].number);
    else std::snprintf(part, sizeof part, "[%d] %3d%%  ", targets[i].number, p);
    line += part;
  }
  // One column stays free so that the line does not wrap, as a carriage return could not go back
  // over a wrapped line. The text is plain ASCII, so cutting it by bytes cuts it by columns.
  const std::size_t columns = std::size_t(std::max(10, TerminalColumns(stderr) - 1));
  if (line.size() > columns) line.resize(columns);
  std::lock_guard<std::mutex> lock(ctx.outMutex);
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
}

std::string NumberList(const std::vector<std::uint64_t>& v) {
  std::string out;
  for (std::uint64_t n : v) out += (out.empty() ? "" : ", ") + std::to_string(n);
  return out;
}

}  // namespace

bool GangOptions::Wanted() const {
  // Options that CheckGangRequest refuses when they stand alone, such as quiet without loop, count
  // here too. Of single device names, "all" and "1,3" ask for a gang; "2" or a path does not.
  if (devices.size() > 1 || serial || !serialFile.empty() || serialStart || !log.empty() || loop || quiet) return true;
  return devices.size() == 1 && (devices[0] == "all" || (IsNumberList(devices[0]) && devices[0].find(',') != std::string::npos));
}

std::string ExpandNamePattern(const std::string& pattern, int number, std::optional<std::uint64_t> serial) {
  std::string out;
  // One pass from left to right, and inserted text is not scanned again. "c{n}-{serial}.bin" with
  // number 2 and serial 17 gives "c2-17.bin"; without a serial it gives "c2-{serial}.bin".
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 3, "{n}") == 0) {
      out += std::to_string(number);
      i += 3;
    } else if (serial && pattern.compare(i, 8, "{serial}") == 0) {
      out += std::to_string(*serial);
      i += 8;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

// Returns the first objection, or an empty string when the options go together. It looks at the
// request alone and touches neither files nor programmers. DoChip builds on it: a serial number
// there can only come with write or read.
std::string CheckGangRequest(const GangRequest& q) {
  const std::string& c = q.command;
  if (c != "write" && c != "verify" && c != "erase" && c != "blank" && c != "read")
    return "'" + c + "' does not run on several programmers (write, verify, erase, blank and read do)";
  if (q.file == "-") return "FILE '-' does not go with several programmers, --log, --serial or --loop";
  if (q.data.all || q.data.limit) return "--all and --limit do not go with several programmers";
  const GangOptions& g = q.gang;
  if (g.serial && c != "write" && c != "read") return "--serial goes with write (and read, for {serial})";
  if (g.serial && c == "write" && g.serialFile.empty()) return "--serial needs --serial-file PATH";
  if ((!g.serialFile.empty() || g.serialStart) && !(g.serial && c == "write"))
    return "--serial-file and --serial-start go with write --serial";
  if (g.quiet && !g.loop) return "--quiet goes with --loop";
  if (g.serial && g.serialStart && *g.serialStart > SerialLimit(*g.serial))
    return "--serial-start " + std::to_string(*g.serialStart) + " does not fit in the --serial bytes";
  return std::string();
}

// Settles the programmers, the input file and the log before a thread starts, so mistakes there
// end the run with no chip touched. Then there is one worker per programmer, while this thread
// draws and watches for a stop signal, and the summary follows the joins.
int RunGang(const GangRequest& q) {
  // The programmers named, in order, each once.
  const std::vector<std::string> present = device::ProgrammerPaths();
  std::vector<Target> targets;
  // False when the path is in the list already. Names given one by one make that a usage error;
  // "all" ignores the answer, so "1" followed by "all" adds just the remaining ones. Two workers
  // on one programmer would block each other's hold.
  auto add = [&](int number, const std::string& path) -> bool {
    for (const Target& t : targets)
      if (t.path == path) return false;
    targets.push_back(Target{number, path});
    return true;
  };
  std::vector<std::string> names = q.gang.devices;
  // With no name given the first programmer is used. If none is present the empty name is skipped
  // below, and the empty target list leads to SayAbsent.
  if (names.empty()) names.push_back(present.empty() ? std::string() : "1");
  for (const std::string& name : names) {
    if (name == "all") {
      for (std::size_t i = 0; i < present.size(); ++i) add(int(i) + 1, present[i]);
      continue;
    }
    if (name.empty()) continue;
    std::vector<std::string> parts;
    // A file that exists under such a name wins over its reading as numbers.
    if (IsNumberList(name) && !std::filesystem::exists(platform::PathFromUtf8(name))) {
      // Running while at <= size also yields the empty part after a trailing comma, so "1," is
      // refused instead of being read as "1". For "1,3" the parts start at 0 and 2, and at then
      // becomes 4, which ends the loop.
      for (std::size_t at = 0; at <= name.size();) {
        const std::size_t comma = std::min(name.find(',', at), name.size());
        parts.push_back(name.substr(at, comma - at));
        at = comma + 1;
      }
      for (const std::string& n : parts) {
        // At most nine digits go to stoul, which would throw on a value too large for its type. 0
        // stands for "not a number" and is out of range, as the list counts from 1.
        const unsigned long k = IsAllDigits(n) ? std::stoul(n.substr(0, 9)) : 0;
        if (k < 1 || k > present.size()) {
          Say(res::TEXT_LINK_ABSENT, "no programmer " + n + " in 'tavro-cli list' (it shows " +
                                         std::to_string(present.size()) + ")");
          return EXIT_NO_PROGRAMMER;
        }
        if (!add(int(k), present[k - 1])) return Usage("programmer " + n + " named twice");
      }
      continue;
    }
    // A path that is not in the list is kept with number 0. Whether it can be opened shows in
    // DoChip, which reports it like any other programmer.
    const auto found = std::find(present.begin(), present.end(), name);
    const int number = found == present.end() ? 0 : int(found - present.begin()) + 1;
    if (!add(number, name)) return Usage("programmer " + name + " named twice");
  }
  if (targets.empty()) return SayAbsent();
  if (q.command == "read" && targets.size() > 1 && q.file.find("{n}") == std::string::npos &&
      q.file.find("{serial}") == std::string::npos)
    return Usage("read on several programmers needs {n} or {serial} in FILE, one file each");

  Context ctx(q);
  // The name must be "auto" or one that ChipTypeFromName knows: its result is used without a test.
  if (q.chip != "auto") ctx.wanted = *device::ChipTypeFromName(q.chip);
  if (q.command == "write" || q.command == "verify") {
    // The file is refused before anything is sent, not once per programmer.
    const dumpfile::LoadedInput dump = dumpfile::LoadDumpAs(platform::PathFromUtf8(q.file), 16384, q.data.format);
    // Asked before the general error, because here the message can also name the --format value
    // that would fit.
    if (dump.looksLike)
      return Usage(dump.error + "; use --format " + dumpfile::DumpFormatName(*dump.looksLike) + ", or --format bin");
    if (!dump.error.empty()) return Usage(dump.error);
    if (dump.fileSize == 0) {
      Error(q.file + " is empty; nothing was done");
      return EXIT_USAGE;
    }
  }
  if (!q.gang.log.empty()) {
    std::string error;
    if (!ctx.log.Open(q.gang.log, error)) {
      Error(error);
      return EXIT_TRANSFER;
    }
  }
  ctx.progress = IsTerminal(stderr) && !JsonRequested();

  // Held by pointer, since a GangHost contains an atomic and cannot be moved when the vector
  // grows. results has its full size from the start, so each worker writes its own element without
  // a lock and no element changes place.
  std::vector<std::unique_ptr<GangHost>> hosts;
  std::vector<ChipResult> results(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) hosts.push_back(std::make_unique<GangHost>());
  // Starts at the full count, before the first thread exists. Counted up by the workers instead,
  // it could read 0 in the loop below while threads were still starting.
  std::atomic<std::size_t> running{targets.size()};
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // i is captured by value, as the loop changes it; the rest by reference, which holds because
    // the threads are joined before those locals go.
    workers.emplace_back([&, i] {
      if (q.gang.loop) {
        LoopOn(ctx, targets[i], *hosts[i]);
      } else {
        results[i] = DoChip(ctx, targets[i], *hosts[i]);
        Report(ctx, targets[i], results[i]);
        Tally(ctx, results[i]);
      }
      // Comes after the report and the tally, so a count of 0 means that every result has been
      // printed and counted.
      --running;
      ctx.waitCv.notify_all();
    });
  }
  // The main thread draws the progress and passes a stop on to the loops;
  // an operation under way always runs to its end.
  bool stopSaid = false;
  while (running.load() > 0) {
    {
      // Needs no predicate: an early wake-up merely leads to one more look at the signal and one
      // more drawing. The time limit is what gets a signal noticed while no worker notifies.
      std::unique_lock<std::mutex> lock(ctx.waitMutex);
      ctx.waitCv.wait_for(lock, 100ms);
    }
    // Done once. Only the loops look at the flag; in a single run the workers finish their chip,
    // and the signal shows in the exit status at the end.
    if (StopSignal() != 0 && !ctx.stopping) {
      ctx.stopping = true;
      ctx.waitCv.notify_all();
      stopSaid = true;
    }
    if (ctx.progress && running.load() > 0) DrawProgress(ctx, targets, hosts);
  }
  for (std::thread& w : workers) w.join();
  ClearProgress(ctx);

  int succeeded = 0;
  // In a loop the entries keep their defaults and this count is not used; the tally in ctx
  // supplies the numbers instead.
  for (const ChipResult& r : results) succeeded += r.code == EXIT_OK ? 1 : 0;
  int code = EXIT_OK;
  std::string summary;
  if (q.gang.loop) {
    code = ctx.chipsFailed == 0 ? EXIT_OK : EXIT_SOME_FAILED;
    summary = "loop: " + std::to_string(ctx.chipsDone) + " chip" + (ctx.chipsDone == 1 ? "" : "s") + " done, " +
              std::to_string(ctx.chipsFailed) + " failed";
  } else {
    const int failed = int(targets.size()) - succeeded;
    // A single programmer passes on its own exit status, such as the one for a difference. With
    // several the statuses may disagree, so one failure among three gives EXIT_SOME_FAILED.
    code = failed == 0 ? EXIT_OK : targets.size() == 1 ? results[0].code : EXIT_SOME_FAILED;
    summary = "gang: " + std::to_string(targets.size()) + " programmer" + (targets.size() == 1 ? "" : "s") + ", " +
              std::to_string(succeeded) + " succeeded, " + std::to_string(failed) + " failed";
  }
  if (q.command == "write" && q.gang.serial)
    summary += "; serials used: " + (ctx.serialsUsed.empty() ? std::string("none") : NumberList(ctx.serialsUsed)) +
               (ctx.serialsSpoiled.empty() ? "" : "; spoiled: " + NumberList(ctx.serialsSpoiled));
  if (JsonRequested()) {
    JsonObject o;
    // The "summary" member tells this last object from the per-chip ones, which have "command" and
    // "exit" too.
    o.Str("command", q.command).Bool("summary", true).Num("exit", code).Num("programmers", std::int64_t(targets.size()));
    if (q.gang.loop) o.Num("chips", ctx.chipsDone).Num("failed", ctx.chipsFailed);
    else o.Num("succeeded", succeeded).Num("failed", std::int64_t(targets.size()) - succeeded);
    if (q.gang.serial && q.command == "write") {
      JsonArray used, spoiled;
      for (std::uint64_t n : ctx.serialsUsed) used.Add(std::to_string(n));
      for (std::uint64_t n : ctx.serialsSpoiled) spoiled.Add(std::to_string(n));
      o.Raw("serials_used", used.Text()).Raw("serials_spoiled", spoiled.Text());
    }
    PrintJson(o);
  } else {
    std::printf("%s\n", summary.c_str());
  }
  // A signal is the usual way to end a loop, so a loop keeps the status its chips earned. In a
  // single run the signal's status takes the place of the result, even if each chip succeeded.
  if (stopSaid && !q.gang.loop) return StopExitStatus(StopSignal());
  return code;
}

}  // namespace tavro::cli
