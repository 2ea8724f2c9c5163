// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdio>

#include "cli/CmdCommon.h"
#include "cli/Commands.h"
#include "cli/Report.h"
#include "cli/RunOp.h"
#include "cli/Terminal.h"
#include "dumpfile/Compare.h"
#include "ops/ChipSelection.h"
#include "res/Resources.h"

namespace tavro::cli {
namespace {

// The first bytes of each range shown: enough to recognise a pattern.
constexpr std::size_t kRangeBytes = 8;
// On a terminal a long list would scroll the summary away.
constexpr std::size_t kTerminalRanges = 20;

// Shared by the full comparison and the read-back after a write, so both word it alike. The
// address gets four hex digits and the bytes two, as in "0x0040: file 0x12, chip 0xFF".
void PrintFirstDifference(std::uint32_t address, std::uint8_t file, std::uint8_t chip) {
  std::printf("first difference at %s: file %s, chip %s\n", Hex(address, 4).c_str(), Hex(file, 2).c_str(),
              Hex(chip, 2).c_str());
}

// compared: of the chip's bytes, those the file gives (a record file's part).
JsonObject VerifyObject(int code, const std::string& file, dumpfile::DumpFormat format, std::size_t compared) {
  JsonObject o = ChipObject("verify", code);
  o.Str("file", file).Str("format", dumpfile::DumpFormatName(format)).Bool("equal", code == EXIT_OK);
  if (compared < ops::g_chipCapacity) o.Num("compared", static_cast<std::int64_t>(compared));
  return o;
}

// JSON has no hex numbers, so these come out in decimal: address 0x40 with 0x00 in the file and
// 0xFF in the chip gives {"address":64,"file":0,"chip":255}.
std::string DifferenceJson(std::uint32_t address, std::uint8_t file, std::uint8_t chip) {
  return JsonObject().Num("address", address).Num("file", file).Num("chip", chip).Text();
}

}  // namespace

void PrintVerifyJson(const std::string& file, dumpfile::DumpFormat format, const ops::WorkerReport& report,
                     std::size_t compared) {
  const bool differs = report.outcome == ops::WorkerOutcome::Difference && report.difference;
  JsonObject o = VerifyObject(differs ? EXIT_DIFFERENCE : EXIT_OK, file, format, compared);
  if (differs) {
    const ops::VerifyDifference& d = *report.difference;
    o.Raw("first_difference", DifferenceJson(d.address, d.expected, d.found));
  }
  PrintJson(o);
}

int VerifyRead(const DataOptions& options, const std::string& file, dumpfile::DumpFormat format,
               const std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& chip, std::size_t compared) {
  if (!options.all) {
    ops::WorkerReport report;
    report.outcome = ops::WorkerOutcome::Success;
    const auto at = std::mismatch(image.begin(), image.end(), chip.begin(), chip.end());
    if (at.first != image.end()) {
      const auto a = static_cast<std::uint32_t>(at.first - image.begin());
      report.outcome = ops::WorkerOutcome::Difference;
      report.difference = ops::VerifyDifference{a, image[a], chip[a]};
    }
    if (options.json) PrintVerifyJson(file, format, report, compared);
    if (!report.difference) {
      Say(res::TEXT_STATE_SUCCESS, "success: " + ChipName(ops::g_chipType) + ", the chip equals the file in the " +
                                       std::to_string(compared) + " bytes it gives");
      return EXIT_OK;
    }
    Say(res::TEXT_STATE_FAILURE, "the chip differs from the file");
    const ops::VerifyDifference& d = *report.difference;
    if (!options.json) PrintFirstDifference(d.address, d.expected, d.found);
    return EXIT_DIFFERENCE;
  }
  const std::vector<dumpfile::DiffRange> ranges = dumpfile::DifferingRanges(image, chip);
  const std::size_t differing = dumpfile::DifferingBytes(ranges);
  const int code = ranges.empty() ? EXIT_OK : EXIT_DIFFERENCE;
  const std::size_t limit = options.limit ? *options.limit : IsTerminal(stdout) ? kTerminalRanges : 0;
  const std::size_t listed = limit == 0 ? ranges.size() : std::min(limit, ranges.size());

  if (options.json) {
    JsonObject o = VerifyObject(code, file, format, compared);
    if (!ranges.empty()) {
      const std::uint32_t a = ranges.front().start;
      o.Raw("first_difference", DifferenceJson(a, image[a], chip[a]));
    }
    JsonArray list;
    for (std::size_t i = 0; i < listed; ++i) {
      const dumpfile::DiffRange& r = ranges[i];
      list.Add(JsonObject()
                   .Num("start", r.start)
                   .Num("end", r.end)
                   .Num("count", r.Count())
                   .Str("file", BytesText(image, r.start, std::min<std::size_t>(kRangeBytes, r.Count()), false))
                   .Str("chip", BytesText(chip, r.start, std::min<std::size_t>(kRangeBytes, r.Count()), false))
                   .Text());
    }
    o.Raw("ranges", list.Text())
        .Num("range_count", static_cast<std::int64_t>(ranges.size()))
        .Num("ranges_listed", static_cast<std::int64_t>(listed))
        .Num("differing_bytes", static_cast<std::int64_t>(differing));
    PrintJson(o);
  }
  if (ranges.empty()) {
    SaySuccess("the chip equals the file");
    return code;
  }
  Say(res::TEXT_STATE_FAILURE, "the chip differs from the file");
  if (options.json) return code;

  const std::uint32_t first = ranges.front().start;
  PrintFirstDifference(first, image[first], chip[first]);
  for (std::size_t i = 0; i < listed; ++i) {
    const dumpfile::DiffRange& r = ranges[i];
    const std::size_t n = std::min<std::size_t>(kRangeBytes, r.Count());
    const char* more = r.Count() > kRangeBytes ? " ..." : "";
    std::printf("%s-%s %6u %-5s  file %s%s  chip %s%s\n", Hex(r.start, 4).c_str(), Hex(r.end, 4).c_str(),
                unsigned(r.Count()), r.Count() == 1 ? "byte" : "bytes", BytesText(image, r.start, n, true).c_str(),
                more, BytesText(chip, r.start, n, true).c_str(), more);
  }
  if (listed < ranges.size())
    std::printf("... %llu more %s not listed (--limit 0 lists all)\n",
                static_cast<unsigned long long>(ranges.size() - listed),
                ranges.size() - listed == 1 ? "range" : "ranges");
  std::printf("%llu differing %s, %llu %s\n", static_cast<unsigned long long>(ranges.size()),
              ranges.size() == 1 ? "range" : "ranges", static_cast<unsigned long long>(differing),
              differing == 1 ? "byte" : "bytes");
  return code;
}

int RunVerifyAll(CliHost& host, const DataOptions& options, int wanted, const std::string& file,
                 dumpfile::DumpFormat format, const std::vector<std::uint8_t>& image) {
  if (const auto failed = ReadWholeChip(host, wanted)) return *failed;
  return VerifyRead(options, file, format, image, host.Image(), image.size());
}

int VerifyAfterWrite(CliHost& host, int wanted) {
  ops::WorkerReport report;
  if (const auto failed = RunOperation(host, ops::OpKind::Verify, wanted, report)) return *failed;
  if (report.outcome == ops::WorkerOutcome::Difference && report.difference) {
    Say(res::TEXT_STATE_FAILURE, "the chip differs from the file after the write; is the chip write-protected?");
    const ops::VerifyDifference& d = *report.difference;
    NoteJsonMember("first_difference", DifferenceJson(d.address, d.expected, d.found));
    if (!JsonRequested()) PrintFirstDifference(d.address, d.expected, d.found);
    return EXIT_DIFFERENCE;
  }
  SaySuccess("read back, the chip equals the file");
  return EXIT_OK;
}

}  // namespace tavro::cli
