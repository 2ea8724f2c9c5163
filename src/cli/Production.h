// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The production line's parts of tavro-cli: a serial number put into each
// chip's image, the counter file that hands the numbers out, and the log of
// every chip.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/SharedFile.h"

namespace tavro::cli {

enum class SerialFormat { Be, Le, Bcd, Ascii, Hex };

// --serial ADDR:LEN[:FORMAT]: the number at ADDR, LEN bytes, in FORMAT (be
// when not given): be and le binary, bcd two decimal digits a byte, ascii
// decimal digits and hex (upper-case) digits, zero-padded to LEN.
struct SerialSpec {
  std::uint32_t address = 0;
  std::uint32_t length = 0;
  SerialFormat format = SerialFormat::Be;
};

// False with a message when text is not ADDR:LEN[:FORMAT] (ADDR decimal or
// 0x hex, LEN 1 to 64).
bool ParseSerialSpec(const std::string& text, SerialSpec& spec, std::string& error);
// The largest number LEN bytes of FORMAT hold.
std::uint64_t SerialLimit(const SerialSpec& spec);
// Puts number (at most SerialLimit) into image at its place (ADDR, LEN), which
// must lie inside it.
void PutSerial(const SerialSpec& spec, std::uint64_t number, std::vector<std::uint8_t>& image);
// The number a chip's bytes hold at that place; nullopt when they are
// not one of FORMAT (a blank chip, say).
std::optional<std::uint64_t> GetSerial(const SerialSpec& spec, const std::vector<std::uint8_t>& bytes);

// The counter file holds the next number, in decimal on one line. Takes it
// and leaves the one after, under a lock that every process and thread
// taking a number waits for, so no number is given twice. A file that does
// not exist or is empty starts at start (without start: an error). A next
// number above limit is not taken (Exhausted) and the file is left as it is.
enum class TakeResult { Taken, Exhausted, Failed };
TakeResult TakeSerial(const std::string& file, std::optional<std::uint64_t> start, std::uint64_t limit,
                      std::uint64_t& number, std::string& error);

// One line of the per-chip log.
struct ChipRecord {
  std::chrono::system_clock::time_point time;
  std::string programmer;  // its path
  std::string chip;        // "24C16"; empty when none was identified
  std::string operation;   // write, verify, erase, blank, read
  std::string outcome;     // success, failed, absent, busy, difference, not-blank, chip
  int exit = 0;
  std::optional<std::uint64_t> serial;
  std::string serialState;  // "used", "spoiled" or empty
  std::string sha256;       // of the image written or read; empty when none
  std::uint32_t bytes = 0;
  double seconds = 0;
};

// "2027-01-02T10:47:00.123Z"
std::string IsoTimeUtc(std::chrono::system_clock::time_point t);

// --log FILE: JSON Lines, or CSV (with a header line in a new file) when the
// name ends in .csv. Each record is one line in one write (platform/SharedFile.h).
class ChipLog {
 public:
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return m_file.IsOpen(); }
  bool Add(const ChipRecord& record);
  static std::string JsonLine(const ChipRecord& record);
  static std::string CsvLine(const ChipRecord& record);
  static const char* CsvHeader();

 private:
  platform::AppendFile m_file;
  bool m_csv = false;
};

}  // namespace tavro::cli
