// SPDX-License-Identifier: GPL-3.0-or-later
#include "dumpfile/DumpFormat.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "dumpfile/HexRecords.h"

namespace tavro::dumpfile {
namespace fs = std::filesystem;
namespace {

// A record file of a 16 KiB chip is about 45 KB; far larger is not one.
constexpr std::uintmax_t kMaxRecordFile = 64u << 20;

// Goes through u8string so that messages hold UTF-8 on every platform, whatever encoding the path
// uses natively.
std::string Describe(const fs::path& p) {
  const auto u = p.u8string();
  return "\"" + std::string(u.begin(), u.end()) + "\"";
}

}  // namespace

std::optional<DumpFormat> DumpFormatFromName(std::string_view name) {
  if (name == "bin") return DumpFormat::Binary;
  if (name == "ihex") return DumpFormat::IntelHex;
  if (name == "srec") return DumpFormat::SRecord;
  return std::nullopt;
}

const char* DumpFormatName(DumpFormat format) {
  switch (format) {
    case DumpFormat::Binary: return "bin";
    case DumpFormat::IntelHex: return "ihex";
    case DumpFormat::SRecord: return "srec";
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return "bin";
}

// Only the last suffix counts: chip.hex.bin is raw bytes, and so is a file named just .hex, which
// has no extension.
DumpFormat DumpFormatForPath(const fs::path& path) {
  const auto u = path.extension().u8string();
  std::string ext(u.begin(), u.end());
  // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".hex" || ext == ".ihx") return DumpFormat::IntelHex;
  if (ext == ".srec" || ext == ".s19" || ext == ".s28" || ext == ".s37" || ext == ".mot")
    return DumpFormat::SRecord;
  return DumpFormat::Binary;
}

LoadedDump LoadDumpAs(const fs::path& path, std::size_t capacity, DumpFormat format) {
  if (format == DumpFormat::Binary) return LoadDump(path, capacity);
  // The same checks on the path as for raw bytes, then the whole text.
  LoadedDump probe = LoadDump(path, 0);
  LoadedDump out;
  // With capacity 0 LoadDump returns before opening a FIFO or character device, so a pipe's one
  // pass is left for the read below. Only the error is taken from the probe: its size would be
  // that of the text, not of the chip data.
  if (!probe.error.empty()) {
    out.error = probe.error;
    return out;
  }
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  // Tested before the text is read into memory; a file of exactly 67108864 bytes still passes.
  if (!ec && size > kMaxRecordFile) {
    out.error = Describe(path) + " is too large for a " +
                (format == DumpFormat::IntelHex ? "HEX" : "S-record") + " file of a chip";
    return out;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) {
    out.error = "cannot read " + Describe(path);
    return out;
  }
  RecordImage r = format == DumpFormat::IntelHex ? ParseIntelHex(text, capacity) : ParseSRecord(text, capacity);
  if (!r.error.empty()) {
    out.error = Describe(path) + " " + r.error;
    return out;
  }
  out.bytes = std::move(r.bytes);
  // The parser's count, not the length of the text; longer and sizeKnown keep their defaults.
  out.fileSize = r.dataBytes;
  return out;
}

// Record formats are gathered whole before parsing, up to the end of the stream. The stream stays
// open for the caller, and after an error it may be only partly read.
LoadedDump LoadDumpStreamAs(std::FILE* stream, std::size_t capacity, DumpFormat format, const std::string& name) {
  if (format == DumpFormat::Binary) return LoadDumpStream(stream, capacity, name);
  LoadedDump out;
  std::string text;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
    text.append(chunk, got);
    // A stream gives no size beforehand, so the limit is checked as the text grows, which
    // overshoots it by at most one 4096-byte chunk.
    if (text.size() > kMaxRecordFile) {
      out.error = name + " is too large for a " + (format == DumpFormat::IntelHex ? "HEX" : "S-record") +
                  " file of a chip";
      return out;
    }
  }
  // fread returns 0 both at the end and on failure; only ferror tells them apart, and without it a
  // cut-off text would reach the parser.
  if (std::ferror(stream)) {
    out.error = "cannot read " + name;
    return out;
  }
  RecordImage r = format == DumpFormat::IntelHex ? ParseIntelHex(text, capacity) : ParseSRecord(text, capacity);
  if (!r.error.empty()) {
    out.error = name + " " + r.error;
    return out;
  }
  out.bytes = std::move(r.bytes);
  out.fileSize = r.dataBytes;
  return out;
}

std::string WriteDumpStream(std::FILE* stream, const std::vector<std::uint8_t>& bytes, DumpFormat format,
                            unsigned perRecord, std::string_view header, const std::string& name) {
  if (format == DumpFormat::Binary) return WriteStream(stream, bytes, name);
  const std::string text = FormatDump(bytes, format, perRecord, header);
  return WriteStream(stream, std::vector<std::uint8_t>(text.begin(), text.end()), name);
}

std::string FormatDump(const std::vector<std::uint8_t>& bytes, DumpFormat format, unsigned perRecord,
                       std::string_view header) {
  switch (format) {
    case DumpFormat::IntelHex: return FormatIntelHex(bytes, perRecord);
    case DumpFormat::SRecord: return FormatSRecord(bytes, perRecord, header);
    case DumpFormat::Binary: break;
  }
  // Built from the iterator range, so zero bytes in the dump are kept and the string is as long as
  // bytes.
  return std::string(bytes.begin(), bytes.end());
}

// The whole text exists before WriteFileAtomic touches the target. Binary goes straight through,
// ignoring perRecord and header; header matters only for S-records.
std::string WriteDumpAtomic(const fs::path& path, const std::vector<std::uint8_t>& bytes, DumpFormat format,
                            unsigned perRecord, std::string_view header) {
  if (format == DumpFormat::Binary) return WriteFileAtomic(path, bytes);
  const std::string text = FormatDump(bytes, format, perRecord, header);
  return WriteFileAtomic(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace tavro::dumpfile
