// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dump file in one of the formats: raw bytes, Intel HEX or S-record,
// chosen by name or by the file's extension.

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

// By extension, any case: .hex .ihx are Intel HEX; .srec .s19 .s28 .s37 .mot
// are S-records; anything else raw bytes.
DumpFormat DumpFormatForPath(const std::filesystem::path& path);

// The first capacity bytes of the file, as LoadDump gives them. A record
// file that is not accepted is an error naming the file and the line; it
// never sets longer, since a record past the capacity is an error.
LoadedDump LoadDumpAs(const std::filesystem::path& path, std::size_t capacity, DumpFormat format);

// The text of a record file of bytes (perRecord data bytes a record), or the
// bytes themselves for Binary. header names the S-record file's contents.
std::string FormatDump(const std::vector<std::uint8_t>& bytes, DumpFormat format, unsigned perRecord,
                       std::string_view header);

// LoadDumpAs from an open stream (standard input for "-"); name is what
// messages call it.
LoadedDump LoadDumpStreamAs(std::FILE* stream, std::size_t capacity, DumpFormat format, const std::string& name);

// WriteStream of FormatDump.
std::string WriteDumpStream(std::FILE* stream, const std::vector<std::uint8_t>& bytes, DumpFormat format,
                            unsigned perRecord, std::string_view header, const std::string& name);

// WriteFileAtomic of FormatDump.
std::string WriteDumpAtomic(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                            DumpFormat format, unsigned perRecord, std::string_view header);

}  // namespace tavro::dumpfile
