// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dump file in one of the formats: raw bytes, Intel HEX or S-record,
// chosen by name, by the file's extension or, read, by its content.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dumpfile/DumpFile.h"

namespace tavro::dumpfile {

enum class DumpFormat { Binary, IntelHex, SRecord };

// "bin", "ihex" or "srec".
std::optional<DumpFormat> DumpFormatFromName(std::string_view name);
const char* DumpFormatName(DumpFormat format);

// By extension, any case: .hex .ihx .ihex .eep are Intel HEX; .srec .s19
// .s28 .s37 .mot are S-records; .bin raw bytes; nullopt for any other.
std::optional<DumpFormat> DumpFormatForName(const std::filesystem::path& path);
// The format a file is written in: DumpFormatForName, else raw bytes.
DumpFormat DumpFormatForPath(const std::filesystem::path& path);

// A file read as LoadDump gives it, and how it was read.
struct LoadedInput : LoadedDump {
  DumpFormat format = DumpFormat::Binary;
  // Records: the addresses they gave (fileSize of them); empty for raw bytes.
  std::vector<bool> given;
  // With error: a file named .bin whose content is plainly records of this
  // format; the caller says how to have it read either way.
  std::optional<DumpFormat> looksLike;
};

// Inputs longer than this are refused unless read as raw bytes, which keep
// no more than a chip's capacity: a record file of a 16 KiB chip is about
// 45 KB. Counted while reading, so a device, a FIFO or a growing file is held
// to it as well.
inline constexpr std::size_t kMaxRecordText = 64u << 20;

// The first capacity bytes of the file, as LoadDump gives them, in format
// when given, else the one its extension names, else (any other name) the
// one its content shows (RecordShape). A file named .bin whose content is
// plainly records is refused (looksLike). A record file that is not accepted
// is an error naming the file and the line; it never sets longer, since a
// record past the capacity is an error.
LoadedInput LoadDumpAs(const std::filesystem::path& path, std::size_t capacity,
                       std::optional<DumpFormat> format);

// The text of a record file of bytes (perRecord data bytes a record), or the
// bytes themselves for Binary. header names the S-record file's contents.
std::string FormatDump(const std::vector<std::uint8_t>& bytes, DumpFormat format, unsigned perRecord,
                       std::string_view header);

// LoadDumpAs from an open stream (standard input for "-"), which has no
// extension; name is what messages call it.
LoadedInput LoadDumpStreamAs(std::FILE* stream, std::size_t capacity, std::optional<DumpFormat> format,
                             const std::string& name);

// WriteStream of FormatDump.
std::string WriteDumpStream(std::FILE* stream, const std::vector<std::uint8_t>& bytes, DumpFormat format,
                            unsigned perRecord, std::string_view header, const std::string& name);

// WriteFileAtomic of FormatDump.
std::string WriteDumpAtomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                            DumpFormat format, unsigned perRecord, std::string_view header);

}  // namespace tavro::dumpfile
