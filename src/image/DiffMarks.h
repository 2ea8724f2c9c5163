// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DiffMarks: where the image differed from the chip at the last verify, and
// what the chip held there. It keeps the chip's bytes and one flag a byte,
// so a 24C128 that differs everywhere costs 32 KB; ranges are counted and
// walked on demand.
#include <cstdint>
#include <optional>
#include <vector>

namespace tavro::image {

struct ByteRange {
  int start = 0;
  int end = 0;  // one past the last byte
  bool operator==(const ByteRange&) const = default;
};

class DiffMarks {
 public:
  // Marks every offset below both lengths where image and chip differ.
  // False (and nothing marked) when the flags cannot be had.
  bool Set(const std::uint8_t* image, int imageLength, std::vector<std::uint8_t> chip);
  void Clear();
  // Unmarks [start, end) (clipped to the marks).
  void ClearRange(int start, int end);
  // Unmarks from offset to the end.
  void ClearFrom(int offset) { ClearRange(offset, static_cast<int>(m_marked.size())); }

  bool Empty() const { return m_count == 0; }
  int ByteCount() const { return m_count; }
  int RangeCount() const;
  bool IsMarked(int offset) const {
    return offset >= 0 && offset < static_cast<int>(m_marked.size()) && m_marked[static_cast<std::size_t>(offset)];
  }
  // The chip's byte at a marked offset.
  std::uint8_t ChipValue(int offset) const { return m_chip[static_cast<std::size_t>(offset)]; }

  // The next differing range that starts after from (forward) or the one
  // before the range holding from (backward); wraps round, setting wrapped.
  // nullopt when nothing is marked.
  std::optional<ByteRange> Next(int from, bool forward, bool* wrapped = nullptr) const;

 private:
  ByteRange RangeAt(int offset) const;

  std::vector<std::uint8_t> m_chip;
  std::vector<bool> m_marked;
  int m_count = 0;
};

}  // namespace tavro::image
