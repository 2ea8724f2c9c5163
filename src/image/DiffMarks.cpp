// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/DiffMarks.h"

#include <algorithm>
#include <new>
#include <utility>

namespace tavro::image {

bool DiffMarks::Set(const std::uint8_t* image, int imageLength, std::vector<std::uint8_t> chip) {
  Clear();
  const int n = std::min(std::max(imageLength, 0), static_cast<int>(chip.size()));
  try {
    m_marked.assign(static_cast<std::size_t>(n), false);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (image[i] != chip[static_cast<std::size_t>(i)]) {
      m_marked[static_cast<std::size_t>(i)] = true;
      ++m_count;
    }
  }
  m_chip = std::move(chip);
  if (m_count == 0) Clear();
  return true;
}

void DiffMarks::Clear() {
  m_chip = {};
  m_marked = {};
  m_count = 0;
}

void DiffMarks::ClearRange(int start, int end) {
  const int size = static_cast<int>(m_marked.size());
  start = std::clamp(start, 0, size);
  end = std::clamp(end, start, size);
  for (int i = start; i < end; ++i) {
    if (m_marked[static_cast<std::size_t>(i)]) {
      m_marked[static_cast<std::size_t>(i)] = false;
      --m_count;
    }
  }
  if (m_count == 0) Clear();
}

int DiffMarks::RangeCount() const {
  int ranges = 0;
  bool inside = false;
  for (bool m : m_marked) {
    if (m && !inside) ++ranges;
    inside = m;
  }
  return ranges;
}

ByteRange DiffMarks::RangeAt(int offset) const {
  int s = offset, e = offset;
  while (s > 0 && IsMarked(s - 1)) --s;
  while (IsMarked(e)) ++e;
  return {s, e};
}

std::optional<ByteRange> DiffMarks::Next(int from, bool forward, bool* wrapped) const {
  if (wrapped) *wrapped = false;
  if (m_count == 0) return std::nullopt;
  const int size = static_cast<int>(m_marked.size());
  from = std::clamp(from, 0, size - 1);
  // The range holding from is where the caret is: skip over it.
  const ByteRange here = IsMarked(from) ? RangeAt(from) : ByteRange{from, from + 1};
  auto startsAt = [this](int i) { return IsMarked(i) && !IsMarked(i - 1); };
  if (forward) {
    for (int i = here.end; i < size; ++i)
      if (startsAt(i)) return RangeAt(i);
    if (wrapped) *wrapped = true;
    for (int i = 0; i < size; ++i)
      if (startsAt(i)) return RangeAt(i);
  } else {
    for (int i = here.start - 1; i >= 0; --i)
      if (IsMarked(i)) return RangeAt(i);
    if (wrapped) *wrapped = true;
    for (int i = size - 1; i >= 0; --i)
      if (IsMarked(i)) return RangeAt(i);
  }
  return std::nullopt;
}

}  // namespace tavro::image
