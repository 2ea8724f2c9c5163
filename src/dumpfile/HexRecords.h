// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Intel HEX and Motorola S-record, the text formats that service manuals,
// compilers and other programmers use for chip images.
//
// Reading is strict, because what it yields is written to a chip: every
// record must be well formed with a correct checksum, no address may be given
// twice or lie past the chip's capacity, and the file must end with its
// end record (a file cut short is refused, not half used): the end-of-file
// record of Intel HEX; the count or the termination record of S-records
// (converters leave the latter out when no start address is known). Blank lines and
// CR LF line ends are accepted. Addresses no record gives read as 0xFF, as an
// erased chip and a short binary file do.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::dumpfile {

struct RecordImage {
  std::vector<std::uint8_t> bytes;  // capacity bytes; empty on an error
  std::size_t dataBytes = 0;        // bytes that records gave
  std::size_t errorLine = 0;        // from 1, with error
  std::string error;                // "line N: what is wrong"
};

RecordImage ParseIntelHex(std::string_view text, std::size_t capacity);
RecordImage ParseSRecord(std::string_view text, std::size_t capacity);

// Every byte of bytes, perRecord data bytes a record (1 to 250), addresses
// from 0, then the end record; lines end with LF. Intel HEX adds extended
// linear address records past 64 KiB; S-records use S1, S2 or S3 by the
// highest address, an S0 header holding header, a count record and the
// matching termination record.
std::string FormatIntelHex(const std::vector<std::uint8_t>& bytes, unsigned perRecord);
std::string FormatSRecord(const std::vector<std::uint8_t>& bytes, unsigned perRecord,
                          std::string_view header);

}  // namespace tavro::dumpfile
