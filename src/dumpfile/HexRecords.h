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
// CR LF line ends are accepted, and a DOS end-of-file mark (Ctrl-Z, 0x1A) at
// the very end, as DOS-era tools leave it. Addresses no record gives read as
// 0xFF, as an erased chip and a short binary file do; given says which they are.
// A byte of the file quoted in a message is escaped (\x1B) when it is not
// printable ASCII, so a terminal shows it and is not driven by it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::dumpfile {

struct RecordImage {
  std::vector<std::uint8_t> bytes;  // capacity bytes; empty on an error
  std::vector<bool> given;          // capacity flags: the addresses records gave
  std::size_t dataBytes = 0;        // bytes that records gave
  std::size_t errorLine = 0;        // from 1, with error
  std::string error;                // "line N: what is wrong"
};

RecordImage ParseIntelHex(std::string_view text, std::size_t capacity);
RecordImage ParseSRecord(std::string_view text, std::size_t capacity);

// Tells record text from raw bytes by the shape of its lines, fed in pieces
// as it is read: Intel HEX when every line that is not blank is ':' and hex
// digits, S-records when every one is 'S', a digit and hex digits; neither
// as soon as one line is something else (the bytes of a chip image). Whether
// the records are good is the parser's to say: a bad checksum or a line cut
// short still looks like records and is refused as one, not written as bytes.
class RecordShape {
 public:
  void Feed(const char* data, std::size_t n);
  // Neither format any more: no later byte can make it records.
  bool Neither() const { return !m_intel && !m_srec; }
  // After the last Feed: whether it was Intel HEX, or S-records.
  bool IntelHex() const { return m_intel && m_records > 0; }
  bool SRecord() const { return m_srec && m_records > 0; }

 private:
  void EndLine();
  bool m_intel = true, m_srec = true;
  std::size_t m_at = 0;        // characters of the current line, blanks before it not counted
  bool m_trailing = false;     // blanks after the line's characters
  bool m_dosEnd = false;       // after a Ctrl-Z only more of them and line ends
  std::size_t m_records = 0;   // lines of record shape
};

// Every byte of bytes, perRecord data bytes a record (1 to 250), addresses
// from 0, then the end record; lines end with LF. Intel HEX adds extended
// linear address records past 64 KiB; S-records use S1, S2 or S3 by the
// highest address, an S0 header holding header, a count record and the
// matching termination record.
std::string FormatIntelHex(const std::vector<std::uint8_t>& bytes, unsigned perRecord);
std::string FormatSRecord(const std::vector<std::uint8_t>& bytes, unsigned perRecord,
                          std::string_view header);

}  // namespace tavro::dumpfile
