// SPDX-License-Identifier: GPL-3.0-or-later
#include "dumpfile/Compare.h"

#include <algorithm>

namespace tavro::dumpfile {

// Walks two byte images in step and folds neighbouring mismatches into inclusive address runs;
// bytes past the shorter image are not compared, so a difference in length alone gives no run.
// DifferingBytes sums such runs, while CheckBlank scans one image for bytes other than 0xFF.
std::vector<DiffRange> DifferingRanges(const std::vector<std::uint8_t>& a,
                                       const std::vector<std::uint8_t>& b) {
  std::vector<DiffRange> out;
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const auto at = static_cast<std::uint32_t>(i);
    // Mismatches at 4, 5 and 9 give {4,5} and {9,9}: 5 extends the run ending at 4, 9 opens
    // another.
    if (!out.empty() && out.back().end + 1 == at)
      out.back().end = at;
    else
      out.push_back({at, at});
  }
  return out;
}

std::size_t DifferingBytes(const std::vector<DiffRange>& ranges) {
  std::size_t n = 0;
  for (const DiffRange& r : ranges) n += r.Count();
  return n;
}

BlankCheck CheckBlank(const std::vector<std::uint8_t>& bytes) {
  BlankCheck out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0xFF) continue;
    if (!out.first) {
      out.first = static_cast<std::uint32_t>(i);
      out.firstValue = bytes[i];
    }
    ++out.notBlank;
  }
  return out;
}

}  // namespace tavro::dumpfile
