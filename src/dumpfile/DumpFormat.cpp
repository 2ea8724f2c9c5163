// SPDX-License-Identifier: GPL-3.0-or-later
#include "dumpfile/DumpFormat.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "dumpfile/HexRecords.h"
#include "platform/FileStreams.h"

namespace tavro::dumpfile {
namespace fs = std::filesystem;
namespace {

std::string Describe(const fs::path& p) {
  const auto u = p.u8string();
  return "\"" + std::string(u.begin(), u.end()) + "\"";
}

const char* KindOf(DumpFormat format) { return format == DumpFormat::IntelHex ? "HEX" : "S-record"; }

// Where the bytes come from. A regular file's size says how long a longer
// raw file is; a stream is not read past what it needs (/dev/zero never ends).
struct Source {
  // Borrowed: Load reads it but never closes it, so LoadDumpAs closes what it opened and a
  // caller's stream stays open.
  std::FILE* stream;
  std::string name;
  const fs::path* regular;  // the path of a regular file, else null
};

// The one reader of paths and streams. Raw bytes keep no more than
// capacity + 1; records, and content still being told apart, are held to
// kMaxRecordText as they come.
LoadedInput Load(const Source& in, std::size_t capacity, std::optional<DumpFormat> format, bool namedBin) {
  // The reading loop serves three cases: raw from the start, records by a known format, and
  // undecided content. Undecided content goes through shape chunk by chunk and turns raw once it
  // can be neither record format, after which the capacity limit applies instead of
  // kMaxRecordText.
  LoadedInput out;
  RecordShape shape;
  std::string data;
  bool raw = format == DumpFormat::Binary;
  char chunk[65536];
  for (;;) {
    std::size_t want = sizeof chunk;
    if (raw) {
      // Stopping here also keeps the subtraction below from wrapping. data may already hold far
      // more than capacity when a whole chunk was read before the content turned out to be raw.
      if (data.size() > capacity) break;
      // One byte past the capacity is enough to know that the source is longer: for 256 bytes at
      // most 257 are asked for.
      want = std::min(want, capacity + 1 - data.size());
    }
    const std::size_t got = std::fread(chunk, 1, want, in.stream);
    if (got == 0) break;
    // Tested before the append, so data never grows past the limit while it may still be records.
    if (!raw && data.size() + got > kMaxRecordText) {
      // With no format given, the message names the one the content still fits.
      const DumpFormat as = format ? *format : shape.SRecord() ? DumpFormat::SRecord : DumpFormat::IntelHex;
      out.error = in.name + " is too large for a " + KindOf(as) + " file of a chip";
      return out;
    }
    data.append(chunk, got);
    if (!format) {
      shape.Feed(chunk, got);
      raw = shape.Neither();
    }
  }
  // fread returns 0 at the end and on an error alike; only ferror tells them apart, and without
  // this a failed read would pass for a short file.
  if (std::ferror(in.stream)) {
    out.error = "cannot read " + in.name + ": " + std::strerror(errno != 0 ? errno : EIO);
    return out;
  }
  // Reached without a format only when the whole content was examined or had already been ruled
  // out as records.
  if (!format) format = shape.IntelHex() ? DumpFormat::IntelHex : shape.SRecord() ? DumpFormat::SRecord
                                                                                 : DumpFormat::Binary;
  out.format = *format;
  // Reports the format in looksLike and hands back no bytes, so records are not mistaken for a
  // chip's raw image.
  if (namedBin && *format != DumpFormat::Binary) {
    out.looksLike = *format;
    out.error = in.name + (*format == DumpFormat::IntelHex ? " looks like Intel HEX" : " looks like S-records");
    return out;
  }
  if (*format == DumpFormat::Binary) {
    const std::size_t n = std::min(capacity, data.size());
    // Filled with 0xFF first, so a short file leaves the rest of the chip as erased: 100 bytes for
    // a 256-byte chip give 156 trailing 0xFF.
    out.bytes.assign(capacity, 0xFF);
    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n), out.bytes.begin());
    out.fileSize = data.size();
    if (data.size() > capacity) {
      out.longer = true;
      std::error_code ec;
      const std::uintmax_t size = in.regular ? fs::file_size(*in.regular, ec) : 0;
      // The reported size is believed only when it agrees that the file is longer; otherwise the
      // rest is counted by reading.
      if (in.regular && !ec && size > capacity) {
        out.fileSize = size;
      } else if (in.regular) {
        // A pseudo-file (/proc/...) reports size 0: count what reading gives.
        std::uintmax_t total = data.size();
        // Goes on from where the loop above stopped; data already holds what was read so far, so
        // total starts from its size.
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in.stream)) > 0;) total += got;
        out.fileSize = total;
      } else {
        out.sizeKnown = false;  // a stream is not read to its end
        out.fileSize = capacity + 1;
      }
    }
    return out;
  }
  // The parsers take the whole text at once, which is why records are collected in full before
  // this point.
  RecordImage r = *format == DumpFormat::IntelHex ? ParseIntelHex(data, capacity) : ParseSRecord(data, capacity);
  if (!r.error.empty()) {
    out.error = in.name + " " + r.error;
    return out;
  }
  out.bytes = std::move(r.bytes);
  out.given = std::move(r.given);
  // Counts the data bytes the records gave, not the length of their text.
  out.fileSize = r.dataBytes;
  return out;
}

// The format the caller gives, else the one the name gives; nullopt: by content.
std::optional<DumpFormat> Chosen(std::optional<DumpFormat> given, std::optional<DumpFormat> byName) {
  // An explicit format wins over the extension, even Binary for a file full of records.
  if (given) return given;
  // A .bin name does not settle the format here: it yields nullopt, so that Load examines the
  // content and can refuse records under that name.
  if (byName && *byName != DumpFormat::Binary) return byName;
  return std::nullopt;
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
  return "bin";
}

std::optional<DumpFormat> DumpFormatForName(const fs::path& path) {
  // The extension comes with its dot, and a name such as ".hex" alone has none by the rules of
  // std::filesystem, so it gives nullopt.
  const auto u = path.extension().u8string();
  std::string ext(u.begin(), u.end());
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".hex" || ext == ".ihx" || ext == ".ihex" || ext == ".eep") return DumpFormat::IntelHex;
  if (ext == ".srec" || ext == ".s19" || ext == ".s28" || ext == ".s37" || ext == ".mot")
    return DumpFormat::SRecord;
  if (ext == ".bin") return DumpFormat::Binary;
  return std::nullopt;
}

DumpFormat DumpFormatForPath(const fs::path& path) {
  return DumpFormatForName(path).value_or(DumpFormat::Binary);
}

LoadedInput LoadDumpAs(const fs::path& path, std::size_t capacity, std::optional<DumpFormat> format) {
  const std::optional<DumpFormat> byName = DumpFormatForName(path);
  LoadedInput out;
  // The same checks on the path as LoadDump makes, before it is opened.
  if (LoadedDump probe = LoadDump(path, 0); !probe.error.empty()) {
    // With capacity 0 LoadDump returns before opening a FIFO or a device, so the check takes
    // nothing from a pipe that can be read only once. Just its error is kept.
    out.error = probe.error;
    return out;
  }
  std::error_code ec;
  const bool regular = fs::is_regular_file(path, ec);
  std::FILE* f = OpenForReading(path, out.error);
  if (!f) return out;
  // The path is passed on only for a regular file; null makes Load treat the source as a stream
  // and leave its end unread. namedBin stays false when the caller chose a format, so an explicit
  // choice is not refused.
  out = Load(Source{f, Describe(path), regular ? &path : nullptr}, capacity, Chosen(format, byName),
             !format && byName == DumpFormat::Binary);
  std::fclose(f);
  return out;
}

LoadedInput LoadDumpStreamAs(std::FILE* stream, std::size_t capacity, std::optional<DumpFormat> format,
                             const std::string& name) {
  platform::UseBinaryMode(stream);
  // Without a path there is no size to ask for, so a longer input ends with sizeKnown false, even
  // if a regular file was redirected into it.
  return Load(Source{stream, name, nullptr}, capacity, format, false);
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
  // Binary leaves the switch for this line; perRecord and header have no effect on it.
  return std::string(bytes.begin(), bytes.end());
}

std::string WriteDumpAtomic(const fs::path& path, const std::vector<std::uint8_t>& bytes, DumpFormat format,
                            unsigned perRecord, std::string_view header) {
  // Raw bytes go straight through, sparing the copies into a string and back that the record
  // formats need.
  if (format == DumpFormat::Binary) return WriteFileAtomic(path, bytes);
  const std::string text = FormatDump(bytes, format, perRecord, header);
  return WriteFileAtomic(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace tavro::dumpfile
