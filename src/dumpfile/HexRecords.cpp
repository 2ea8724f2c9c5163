// SPDX-License-Identifier: GPL-3.0-or-later
#include "dumpfile/HexRecords.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace tavro::dumpfile {
namespace {

std::string Hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFFu);
  return buf;
}

std::string Address(std::uint64_t v) {
  char buf[24];
  // At least four digits, more when the value needs them: 0x0100, but 0x10000.
  std::snprintf(buf, sizeof buf, "0x%04llX", static_cast<unsigned long long>(v));
  return buf;
}

// A byte of the file as a message shows it: itself when printable ASCII.
std::string Shown(char c) {
  // Compared as unsigned, since a byte such as 0xE9 may be negative as a char.
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7F) return std::string(1, c);
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", u);
  return buf;
}

// The text without a DOS end-of-file mark at its end (Ctrl-Z, perhaps with a
// line end after it): what came before it is the file.
std::string_view WithoutDosEnd(std::string_view text) {
  // Line ends are stepped over only to look for the mark; when there is none the text is returned
  // whole. A mark in the middle is left in place and fails later as a bad character.
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  if (end == 0 || text[end - 1] != '\x1A') return text;
  while (end > 0 && text[end - 1] == '\x1A') --end;
  return text.substr(0, end);
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Doubles as the "not a digit" answer that DecodeBytes tests for.
  return -1;
}

// Walks the lines of a text, without their line ends and surrounding blanks.
class Lines {
 public:
  // Only views the text, which must outlive this object and the lines it hands out.
  explicit Lines(std::string_view text) : m_text(text) {}
  bool Next(std::string_view& line) {
    if (m_at >= m_text.size()) return false;
    std::size_t end = m_text.find('\n', m_at);
    if (end == std::string_view::npos) end = m_text.size();
    line = m_text.substr(m_at, end - m_at);
    // Steps over the line end. For a last line without one this lands one past the size, which the
    // test at the top allows for; a final line end adds no empty line.
    m_at = end + 1;
    // Blank lines count too, so the numbers in messages match those an editor shows.
    ++m_number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return true;
  }
  std::size_t Number() const { return m_number; }

 private:
  std::string_view m_text;
  std::size_t m_at = 0;
  std::size_t m_number = 0;
};

// The bytes spelt by the hex digits of s, or a reason.
bool DecodeBytes(std::string_view s, std::vector<std::uint8_t>& out, std::string& why) {
  out.clear();
  // Checked first, so the loop can read digits in pairs without running past the end.
  if (s.size() % 2 != 0) {
    why = "odd number of hex digits";
    return false;
  }
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const int hi = Digit(s[i]), lo = Digit(s[i + 1]);
    if (hi < 0 || lo < 0) {
      why = "'" + Shown(hi < 0 ? s[i] : s[i + 1]) + "' is not a hex digit";
      return false;
    }
    // "1F" gives 1 * 16 + 15 = 31. After a failure out holds only the bytes before the bad digit.
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

// Collects the data of the records into the chip's image.
class Image {
 public:
  // Starts as an erased chip: addresses no record gives keep 0xFF and stay false in m_given.
  explicit Image(std::size_t capacity) : m_bytes(capacity, 0xFF), m_given(capacity, false) {}

  // Empty when accepted, else why not.
  std::string Put(std::uint64_t address, const std::uint8_t* data, std::size_t n) {
    if (n == 0) return {};
    // The sum is made in 64 bits, so a 32-bit record address near its top does not wrap around and
    // appear to fit.
    const std::uint64_t last = address + n - 1;
    // The message names the first address outside the chip. With a capacity of 256, 16 bytes at
    // 0x00F8 end at 0x0107, and 0x0100 is reported.
    if (last >= m_bytes.size())
      return "address " + Address(std::max<std::uint64_t>(address, m_bytes.size())) + " is past the chip's capacity of " + std::to_string(m_bytes.size()) + " bytes";
    for (std::size_t i = 0; i < n; ++i) {
      // Refuses a repeated address even when both values agree. Bytes stored before the clash
      // remain, but the parsers drop the image on any error.
      if (m_given[address + i]) return "address " + Address(address + i) + " is given twice";
      m_given[address + i] = true;
      m_bytes[address + i] = data[i];
    }
    m_count += n;
    return {};
  }

  // Moves the contents out, so the image is finished after this call.
  RecordImage Done() {
    RecordImage out;
    out.bytes = std::move(m_bytes);
    out.given = std::move(m_given);
    out.dataBytes = m_count;
    return out;
  }

 private:
  std::vector<std::uint8_t> m_bytes;
  std::vector<bool> m_given;
  std::size_t m_count = 0;
};

// The result carries no bytes, so a caller can't take a partly read file for an image.
RecordImage Fail(std::size_t line, const std::string& why) {
  RecordImage out;
  out.errorLine = line;
  out.error = "line " + std::to_string(line) + ": " + why;
  return out;
}

void AppendHex(std::string& out, std::uint8_t b) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += kDigits[b >> 4];
  out += kDigits[b & 15];
}

}  // namespace

RecordImage ParseIntelHex(std::string_view text, std::size_t capacity) {
  Image image(capacity);
  Lines lines(WithoutDosEnd(text));
  std::string_view line;
  std::vector<std::uint8_t> b;
  std::string why;
  // Set by address records and added to the offset of each data record after them, until the next
  // address record.
  std::uint64_t base = 0;
  bool ended = false;
  while (lines.Next(line)) {
    const std::size_t n = lines.Number();
    // Skipped before the test for ended, so blank lines may follow the end-of-file record.
    if (line.empty()) continue;
    if (ended) return Fail(n, "a record after the end-of-file record");
    if (line[0] != ':') return Fail(n, "not an Intel HEX record (it does not begin with ':')");
    if (!DecodeBytes(line.substr(1), b, why)) return Fail(n, why);
    // The smallest record has 5 bytes: length, two of offset, type and checksum. The checks below
    // rely on these being there.
    if (b.size() < 5) return Fail(n, "record too short");
    const std::size_t length = b[0];
    if (b.size() != length + 5)
      return Fail(n, "the record announces " + std::to_string(length) + " data bytes but holds " +
                         std::to_string(b.size() >= 5 ? b.size() - 5 : 0));
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < b.size(); ++i) sum += b[i];
    // All bytes of a record, checksum included, add up to 0 modulo 256. In :0100000041BE the first
    // five give 0x42, and 0x100 - 0x42 = 0xBE. The outer mask turns 0x100 into 0 when the sum is
    // already 0.
    const unsigned expected = (0x100u - (sum & 0xFFu)) & 0xFFu;
    if (b.back() != expected)
      return Fail(n, "bad checksum " + Hex2(b.back()) + " (the record's bytes give " + Hex2(expected) + ")");
    const unsigned offset = unsigned(b[1]) << 8 | b[2];
    const std::uint8_t* data = b.data() + 4;
    switch (b[3]) {
      case 0x00:
        if (std::string err = image.Put(base + offset, data, length); !err.empty()) return Fail(n, err);
        break;
      case 0x01:
        if (length != 0) return Fail(n, "an end-of-file record with data");
        ended = true;
        break;
      case 0x02:
      case 0x04:
        if (length != 2) return Fail(n, "an address record must hold 2 bytes");
        // Type 02 holds a segment in units of 16 bytes, type 04 the upper 16 bits of the address:
        // 0x1000 in the first and 0x0001 in the second both give 0x10000.
        base = (std::uint64_t(data[0]) << 8 | data[1]) << (b[3] == 0x02 ? 4 : 16);
        break;
      case 0x03:
      case 0x05:
        if (length != 4) return Fail(n, "a start address record must hold 4 bytes");
        break;  // where a program starts: nothing to store in a chip
      default: return Fail(n, "unknown record type " + Hex2(b[3]));
    }
  }
  // A file cut between two records has only valid lines, so the absent end record is the sole sign
  // of it.
  if (!ended)
    return Fail(lines.Number() == 0 ? 1 : lines.Number(),
                "the file ends without an end-of-file record (:00000001FF); it may be cut short");
  return image.Done();
}

RecordImage ParseSRecord(std::string_view text, std::size_t capacity) {
  Image image(capacity);
  Lines lines(WithoutDosEnd(text));
  std::string_view line;
  std::vector<std::uint8_t> b;
  std::string why;
  std::uint64_t dataRecords = 0;
  bool ended = false;    // a termination record was read
  bool counted = false;  // a count record was read
  while (lines.Next(line)) {
    const std::size_t n = lines.Number();
    if (line.empty()) continue;
    if (ended) return Fail(n, "a record after the termination record");
    if (line[0] != 'S' && line[0] != 's') return Fail(n, "not an S-record (it does not begin with 'S')");
    if (line.size() < 2) return Fail(n, "record too short");
    // Address bytes by record type, S0 to S9. The 0 stands at S4, which is refused before the
    // table is read.
    static constexpr int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
    const int type = line[1] >= '0' && line[1] <= '9' ? line[1] - '0' : -1;
    if (type < 0 || type == 4) return Fail(n, "unknown record type S" + Shown(line[1]));
    if (!DecodeBytes(line.substr(2), b, why)) return Fail(n, why);
    const std::size_t addressBytes = static_cast<std::size_t>(kAddressBytes[type]);
    // Count, address and checksum must all be present; together with the next check this keeps
    // length below from going under zero.
    if (b.size() < 1 + addressBytes + 1) return Fail(n, "record too short");
    // Unlike the length in Intel HEX, this covers the address and the checksum as well as the
    // data.
    const std::size_t count = b[0];
    if (b.size() != count + 1)
      return Fail(n, "the record announces " + std::to_string(count) + " bytes but holds " +
                         std::to_string(b.size() - 1));
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < b.size(); ++i) sum += b[i];
    // The checksum is the complement of the sum's low byte. S104000041BA adds up to 0x04 + 0x41 =
    // 0x45, and its complement is 0xBA.
    const unsigned expected = ~sum & 0xFFu;
    if (b.back() != expected)
      return Fail(n, "bad checksum " + Hex2(b.back()) + " (the record's bytes give " + Hex2(expected) + ")");
    std::uint64_t address = 0;
    for (std::size_t i = 0; i < addressBytes; ++i) address = address << 8 | b[1 + i];
    const std::uint8_t* data = b.data() + 1 + addressBytes;
    const std::size_t length = count - addressBytes - 1;
    // After a count record only S7, S8 or S9 may follow; more data would make the count just
    // verified untrue.
    if (counted && type < 7) return Fail(n, "a record after the count record");
    // An S0 header fits none of these branches: its form and checksum are verified, its text is
    // not kept.
    if (type >= 1 && type <= 3) {
      if (std::string err = image.Put(address, data, length); !err.empty()) return Fail(n, err);
      ++dataRecords;
    } else if (type == 5 || type == 6) {
      if (length != 0) return Fail(n, "a count record with data");
      // In a count record the address field holds the number of S1, S2 and S3 records so far;
      // headers are not counted.
      if (address != dataRecords)
        return Fail(n, "the count record says " + std::to_string(address) + " data records, the file has " +
                           std::to_string(dataRecords) + " before it");
      counted = true;
    } else if (type >= 7) {
      ended = true;
    }
  }
  // Converters leave out the termination record when no start address is
  // known, so a count record ends a file as well.
  if (!ended && !counted)
    return Fail(lines.Number() == 0 ? 1 : lines.Number(),
                "the file ends without a count record (S5, S6) or a termination record (S7, S8, S9); "
                "it may be cut short");
  return image.Done();
}

void RecordShape::Feed(const char* data, std::size_t n) {
  // State lives in the members, so a record may be split between two calls. Once neither format
  // fits, the remaining bytes are skipped.
  for (std::size_t i = 0; i < n && !Neither(); ++i) {
    const char c = data[i];
    if (m_dosEnd) {
      // After the mark only further marks and line ends may come, in keeping with what
      // WithoutDosEnd cuts off.
      if (c != '\x1A' && c != '\r' && c != '\n') m_intel = m_srec = false;
    } else if (c == '\n') {
      EndLine();
    } else if (c == '\x1A') {
      EndLine();
      m_dosEnd = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      // Blanks before a record are ignored; after its first character they are accepted only if
      // nothing but blanks follows on that line.
      m_trailing = m_at > 0;
    } else if (m_trailing) {
      m_intel = m_srec = false;  // a blank inside a line
    } else {
      // The first character of a line rules out at least one format, so a file mixing ':' and 'S'
      // lines ends up as neither.
      if (m_at == 0) {
        m_intel = m_intel && c == ':';
        m_srec = m_srec && (c == 'S' || c == 's');
        ++m_records;
      } else {
        m_intel = m_intel && IsHexDigit(c);
        // The character after the S is the record type, a decimal digit; the others are hex.
        // Lengths and checksums are left to the parsers.
        m_srec = m_srec && (m_at == 1 ? c >= '0' && c <= '9' : IsHexDigit(c));
      }
      ++m_at;
    }
  }
}

void RecordShape::EndLine() {
  // Only the place within the line is reset; what earlier lines ruled out stays ruled out.
  m_at = 0;
  m_trailing = false;
}

std::string FormatIntelHex(const std::vector<std::uint8_t>& bytes, unsigned perRecord) {
  std::string out;
  std::uint64_t upper = 0;
  auto record = [&out](unsigned type, unsigned offset, const std::uint8_t* data, std::size_t n) {
    // The length is written as one byte, so n must not exceed 255.
    unsigned sum = static_cast<unsigned>(n) + (offset >> 8) + (offset & 0xFF) + type;
    out += ':';
    AppendHex(out, static_cast<std::uint8_t>(n));
    AppendHex(out, static_cast<std::uint8_t>(offset >> 8));
    AppendHex(out, static_cast<std::uint8_t>(offset));
    AppendHex(out, static_cast<std::uint8_t>(type));
    for (std::size_t i = 0; i < n; ++i) {
      AppendHex(out, data[i]);
      sum += data[i];
    }
    // A sum whose low byte is 0 gives 0x100, which the cast turns into the right checksum, 0.
    AppendHex(out, static_cast<std::uint8_t>(0x100u - (sum & 0xFFu)));
    out += '\n';
  };
  for (std::size_t at = 0; at < bytes.size();) {
    // A record does not cross a 64 KiB boundary: its offset is 16 bits.
    std::size_t n = std::min<std::size_t>(perRecord, bytes.size() - at);
    // With 16 bytes a record, one at 0xFFF8 is cut to 8, and the next starts at 0x10000 with
    // offset 0.
    n = std::min<std::size_t>(n, 0x10000 - (at & 0xFFFF));
    // upper starts at 0, as the base in ParseIntelHex does, so an image of up to 64 KiB gets no
    // address record.
    if ((at >> 16) != upper) {
      upper = at >> 16;
      const std::uint8_t ext[2] = {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)};
      record(0x04, 0, ext, 2);
    }
    record(0x00, static_cast<unsigned>(at & 0xFFFF), bytes.data() + at, n);
    at += n;
  }
  record(0x01, 0, nullptr, 0);
  return out;
}

std::string FormatSRecord(const std::vector<std::uint8_t>& bytes, unsigned perRecord,
                          std::string_view header) {
  const std::size_t last = bytes.empty() ? 0 : bytes.size() - 1;
  // The last address decides the width for the whole file: 16384 bytes end at 0x3FFF, so two
  // address bytes do, giving S1 records and an S9 at the end.
  const int addressBytes = last <= 0xFFFF ? 2 : last <= 0xFFFFFF ? 3 : 4;
  const char dataType = static_cast<char>('0' + addressBytes - 1);    // S1, S2, S3
  const char endType = static_cast<char>('0' + 11 - addressBytes);    // S9, S8, S7
  std::string out;
  auto record = [&out](char type, int aBytes, std::uint64_t address, const std::uint8_t* data, std::size_t n) {
    // Counts address, data and checksum in a single byte, so n may be at most 254 less the address
    // bytes.
    const unsigned count = static_cast<unsigned>(aBytes + n + 1);
    unsigned sum = count;
    out += 'S';
    out += type;
    AppendHex(out, static_cast<std::uint8_t>(count));
    for (int i = aBytes - 1; i >= 0; --i) {
      const auto a = static_cast<std::uint8_t>(address >> (8 * i));
      AppendHex(out, a);
      sum += a;
    }
    for (std::size_t i = 0; i < n; ++i) {
      AppendHex(out, data[i]);
      sum += data[i];
    }
    AppendHex(out, static_cast<std::uint8_t>(~sum));
    out += '\n';
  };
  // Keeps the header record short enough for its one-byte count, whatever text is passed.
  const std::string_view head = header.substr(0, 64);
  record('0', 2, 0, reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
  std::uint64_t records = 0;
  for (std::size_t at = 0; at < bytes.size(); at += perRecord, ++records)
    record(dataType, addressBytes, at, bytes.data() + at, std::min<std::size_t>(perRecord, bytes.size() - at));
  if (records <= 0xFFFF)
    record('5', 2, records, nullptr, 0);
  else if (records <= 0xFFFFFF)
    record('6', 3, records, nullptr, 0);
  // Closes the file even when there are too many records for an S6 count. The start address is
  // written as 0.
  record(endType, addressBytes, 0, nullptr, 0);
  return out;
}

}  // namespace tavro::dumpfile
