// SPDX-License-Identifier: GPL-3.0-or-later
// Intel HEX and S-record reading: any text is either refused with a message
// naming a line of it, or gives exactly capacity bytes; what it gives
// survives being written in either format and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dumpfile/HexRecords.h"

using namespace tavro::dumpfile;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::size_t Lines(std::string_view text) {
  std::size_t n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the capacity, small enough to keep runs fast.
  const std::size_t capacity = std::size_t(1) << (data[0] % 15);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const bool intel : {true, false}) {
    const RecordImage r = intel ? ParseIntelHex(text, capacity) : ParseSRecord(text, capacity);
    if (!r.error.empty()) {
      Check(r.bytes.empty());
      Check(r.errorLine >= 1 && r.errorLine <= Lines(text));
      Check(r.error.rfind("line " + std::to_string(r.errorLine) + ": ", 0) == 0);
      continue;
    }
    Check(r.bytes.size() == capacity);
    Check(r.dataBytes <= capacity);
    Check(ParseIntelHex(FormatIntelHex(r.bytes, 16), capacity).bytes == r.bytes);
    Check(ParseSRecord(FormatSRecord(r.bytes, 32, "fuzz"), capacity).bytes == r.bytes);
  }
  return 0;
}
