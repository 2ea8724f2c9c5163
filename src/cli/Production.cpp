// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Production.h"

#include <cstdio>
#include <limits>

#include "cli/Json.h"
#include "platform/WholeNumber.h"

namespace tavro::cli {
namespace {

// Handles the serial numbers put into chip images and the log line written for a chip. A
// SerialSpec parsed from the command line says where and how a number is stored; SerialLimit gives
// the largest number that fits it, TakeSerial draws the next one from a counter file, PutSerial
// encodes it into an image and GetSerial decodes it again. ChipLog turns a ChipRecord into a CSV
// or JSON line, the form being fixed when the log is opened.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

bool ParseUnsigned(const std::string& s, bool allowHex, std::uint64_t& out) {
  return platform::ParseWholeNumber(s, allowHex, out);
}

// base^digits - 1, or the largest number when that does not fit.
std::uint64_t PowerLimit(std::uint64_t base, std::uint64_t digits) {
  std::uint64_t p = 1;
  for (std::uint64_t i = 0; i < digits; ++i) {
    // Tested before multiplying, so p cannot wrap. Eight bytes of base 256 stop here at p = 2^56
    // and return kMax, which is exactly 256^8 - 1; six decimal digits run through and give 999999.
    if (p > kMax / base) return kMax;
    p *= base;
  }
  return p - 1;
}

// The digits of number in base, most significant first, zero-padded to count.
std::vector<unsigned> Digits(std::uint64_t number, unsigned base, std::size_t count) {
  std::vector<unsigned> d(count, 0);
  // Fills from the right and stops once number is used up, leaving zeros in front: 0x1234 in base
  // 256 with count 4 gives 0, 0, 0x12, 0x34. Digits beyond count are dropped, so number must be
  // within SerialLimit.
  for (std::size_t i = count; i-- > 0 && number != 0;) {
    d[i] = unsigned(number % base);
    number /= base;
  }
  return d;
}

}  // namespace

// Splits at the first two colons: "0x7F0:8:bcd" has them at 5 and 7, so the length text is the one
// character between. Only the address may be hexadecimal. Text after a second colon must be a
// format name, so "0:4:" is refused.
bool ParseSerialSpec(const std::string& text, SerialSpec& spec, std::string& error) {
  const std::size_t c1 = text.find(':');
  const std::size_t c2 = c1 == std::string::npos ? std::string::npos : text.find(':', c1 + 1);
  if (c1 == std::string::npos) {
    error = "--serial takes ADDR:LEN[:FORMAT], not '" + text + "'";
    return false;
  }
  std::uint64_t addr = 0, len = 0;
  if (!ParseUnsigned(text.substr(0, c1), true, addr) || addr > 0xFFFF) {
    error = "bad address in --serial '" + text + "' (0 to 0xFFFF)";
    return false;
  }
  const std::string lenText = text.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
  if (!ParseUnsigned(lenText, false, len) || len < 1 || len > 64) {
    error = "bad length in --serial '" + text + "' (1 to 64 bytes)";
    return false;
  }
  // Filled apart from spec, so a refused text leaves the caller's spec as it was. Without a
  // format, the one a new SerialSpec starts with stays.
  SerialSpec out;
  out.address = std::uint32_t(addr);
  out.length = std::uint32_t(len);
  if (c2 != std::string::npos) {
    const std::string f = text.substr(c2 + 1);
    if (f == "be") out.format = SerialFormat::Be;
    else if (f == "le") out.format = SerialFormat::Le;
    else if (f == "bcd") out.format = SerialFormat::Bcd;
    else if (f == "ascii") out.format = SerialFormat::Ascii;
    else if (f == "hex") out.format = SerialFormat::Hex;
    else {
      error = "unknown serial format '" + f + "' (be, le, bcd, ascii or hex)";
      return false;
    }
  }
  spec = out;
  return true;
}

std::uint64_t SerialLimit(const SerialSpec& spec) {
  switch (spec.format) {
    case SerialFormat::Be:
    case SerialFormat::Le: return PowerLimit(256, spec.length);
    // Packed decimal holds two digits a byte, so 2 bytes reach 9999.
    case SerialFormat::Bcd: return PowerLimit(10, 2ull * spec.length);
    case SerialFormat::Ascii: return PowerLimit(10, spec.length);
    case SerialFormat::Hex: return PowerLimit(16, spec.length);
  }
  return 0;
}

// The caller must see to it that address + length lies within image, as this is not checked here,
// and that number is at most SerialLimit(spec), or its leading digits are lost.
void PutSerial(const SerialSpec& spec, std::uint64_t number, std::vector<std::uint8_t>& image) {
  std::uint8_t* at = image.data() + spec.address;
  const std::size_t n = spec.length;
  switch (spec.format) {
    case SerialFormat::Be:
    case SerialFormat::Le: {
      const std::vector<unsigned> d = Digits(number, 256, n);
      for (std::size_t i = 0; i < n; ++i)
        at[i] = std::uint8_t(spec.format == SerialFormat::Be ? d[i] : d[n - 1 - i]);
      break;
    }
    case SerialFormat::Bcd: {
      const std::vector<unsigned> d = Digits(number, 10, 2 * n);
      // The earlier digit goes into the high half: 1234 in 2 bytes becomes 0x12 0x34.
      for (std::size_t i = 0; i < n; ++i) at[i] = std::uint8_t(d[2 * i] << 4 | d[2 * i + 1]);
      break;
    }
    case SerialFormat::Ascii:
    case SerialFormat::Hex: {
      const std::vector<unsigned> d = Digits(number, spec.format == SerialFormat::Hex ? 16 : 10, n);
      for (std::size_t i = 0; i < n; ++i) at[i] = std::uint8_t("0123456789ABCDEF"[d[i]]);
      break;
    }
  }
}

// The reverse of PutSerial, taking digits most significant first. Gives nothing when the field
// reaches past bytes, holds something that is not a digit of the format, or exceeds 64 bits. Long
// fields still work as long as their leading digits are zero.
std::optional<std::uint64_t> GetSerial(const SerialSpec& spec, const std::vector<std::uint8_t>& bytes) {
  if (std::size_t(spec.address) + spec.length > bytes.size()) return std::nullopt;
  const std::uint8_t* at = bytes.data() + spec.address;
  const std::size_t n = spec.length;
  std::uint64_t v = 0;
  auto push = [&v](unsigned base, unsigned d) {
    // Rearranged from v * base + d > kMax, which could itself wrap. Eight 0xFF bytes give kMax; a
    // ninth is refused.
    if (v > (kMax - d) / base) return false;
    v = v * base + d;
    return true;
  };
  for (std::size_t i = 0; i < n; ++i) {
    bool ok = true;
    switch (spec.format) {
      case SerialFormat::Be: ok = push(256, at[i]); break;
      case SerialFormat::Le: ok = push(256, at[n - 1 - i]); break;
      case SerialFormat::Bcd:
        ok = (at[i] >> 4) < 10 && (at[i] & 15) < 10 && push(10, at[i] >> 4) && push(10, at[i] & 15);
        break;
      case SerialFormat::Ascii: ok = at[i] >= '0' && at[i] <= '9' && push(10, at[i] - '0'); break;
      // Lower-case digits are read too, though PutSerial writes upper case.
      case SerialFormat::Hex: {
        const unsigned c = at[i];
        const int d = c >= '0' && c <= '9' ? int(c - '0') : c >= 'A' && c <= 'F' ? int(c - 'A' + 10)
                      : c >= 'a' && c <= 'f' ? int(c - 'a' + 10) : -1;
        ok = d >= 0 && push(16, unsigned(d));
        break;
      }
    }
    if (!ok) return std::nullopt;
  }
  return v;
}

TakeResult TakeSerial(const std::string& file, std::optional<std::uint64_t> start, std::uint64_t limit,
                      std::uint64_t& number, std::string& error) {
  TakeResult result = TakeResult::Failed;
  // Carries a message out of the callback, kept apart from error, which UpdateLockedFile is given
  // as well.
  std::string problem;
  const bool done = platform::UpdateLockedFile(file, start.has_value(), [&](const std::string& text)
                                                   -> std::optional<std::string> {
    std::string digits = text;
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r' || digits.back() == ' '))
      digits.pop_back();
    std::uint64_t next = 0;
    // start counts only when the file holds no number; a number already there wins, so repeating
    // --serial-start does not set the count back.
    if (digits.empty()) {
      if (!start) {
        problem = "serial file '" + file + "' is empty (--serial-start N starts it)";
        return std::nullopt;
      }
      next = *start;
    } else if (!ParseUnsigned(digits, false, next)) {
      problem = "serial file '" + file + "' does not hold a number";
      return std::nullopt;
    }
    // The limit itself may still be used: with limit 255, 255 is taken and 256 stored, and the
    // next call ends here. kMax is held back because next + 1 would wrap to 0.
    if (next > limit || next == kMax) {
      result = TakeResult::Exhausted;
      number = next;
      return std::nullopt;
    }
    number = next;
    result = TakeResult::Taken;
    return std::to_string(next + 1) + "\n";
  }, error);
  // Looked at before result, which the callback may already have set to Taken although the update
  // then failed.
  if (!done) {
    if (!start) error += " (--serial-start N creates it)";
    return TakeResult::Failed;
  }
  if (!problem.empty()) {
    error = problem;
    return TakeResult::Failed;
  }
  return result;
}

std::string IsoTimeUtc(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  // Rounds down, also before 1970, where plain division would round towards zero: -1 ms gives
  // second -1, day -1 and rest 86399, so the time reads 23:59:59.999 on 1969-12-31.
  const long long secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  const long long days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
  const long long rest = secs - days * 86400;
  // The civil date of a day count (from 1970-01-01), in the proleptic Gregorian calendar.
  const long long z = days + 719468;
  // Counts in eras of 400 years (146097 days) and in years that begin on 1 March, which puts the
  // leap day last. For 1970-01-01 z is 719468, so era 4, doe 135080, yoe 369 and doy 306.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March = 0; months 10 and 11 are January and February, which belong to
  // the next civil year. Day 306 gives mp 10, d 1, m 1 and y 369 + 1600 + 1 = 1970.
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", y, m, d, rest / 3600,
                rest / 60 % 60, rest % 60, ms - secs * 1000);
  return buf;
}

namespace {

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s);
  return buf;
}

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  // Doubles each quote inside the field, so a"b becomes "a""b".
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

const char* ChipLog::CsvHeader() {
  return "time,programmer,chip,operation,outcome,exit,serial,serial_state,sha256,bytes,seconds\n";
}

std::string ChipLog::JsonLine(const ChipRecord& r) {
  JsonObject o;
  o.Str("time", IsoTimeUtc(r.time)).Str("programmer", r.programmer).Str("chip", r.chip);
  o.Str("operation", r.operation).Str("outcome", r.outcome).Num("exit", r.exit);
  if (r.serial) o.Num("serial", static_cast<std::int64_t>(*r.serial)).Str("serial_state", r.serialState);
  // Raw keeps seconds a JSON number with three decimals; Str would quote it.
  o.Str("sha256", r.sha256).Num("bytes", r.bytes).Raw("seconds", Seconds(r.seconds));
  return o.Text() + "\n";
}

std::string ChipLog::CsvLine(const ChipRecord& r) {
  // The order must match CsvHeader. A record without a serial keeps an empty field, so later
  // columns do not shift.
  const std::string fields[] = {IsoTimeUtc(r.time),
                                CsvField(r.programmer),
                                r.chip,
                                r.operation,
                                r.outcome,
                                std::to_string(r.exit),
                                r.serial ? std::to_string(*r.serial) : std::string(),
                                r.serialState,
                                r.sha256,
                                std::to_string(r.bytes),
                                Seconds(r.seconds)};
  std::string line;
  for (const std::string& f : fields) line += (line.empty() ? "" : ",") + f;
  // An empty first field still leaves the commas: the line is never empty.
  return line + "\n";
}

bool ChipLog::Open(const std::string& path, std::string& error) {
  const auto ends = [&](const char* tail) {
    const std::string t = tail;
    if (path.size() < t.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
      if ((path[path.size() - t.size() + i] | 0x20) != t[i]) return false;
    return true;
  };
  m_csv = ends(".csv");
  return m_file.Open(path, m_csv ? CsvHeader() : "", error);
}

// Relies on the form Open chose from the path, so Open comes first.
bool ChipLog::Add(const ChipRecord& r) { return m_file.Append(m_csv ? CsvLine(r) : JsonLine(r)); }

}  // namespace tavro::cli
