// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/wx/CommandMap.h"

#include <wx/defs.h>

#include "res/Resources.h"

namespace tavro::frame::wx {
namespace {
// Above wx's reserved range (wxID_LOWEST 4999 .. wxID_HIGHEST 5999 and the
// file-history ids), far below 32767.
constexpr int kBase = 12000;
}  // namespace

int ToWxId(int command) {
  const auto ids = res::AllCommandIds();
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == command) return kBase + static_cast<int>(i);
  return wxID_NONE;
}

int FromWxId(int wxId) {
  const auto ids = res::AllCommandIds();
  const int i = wxId - kBase;
  if (i < 0 || static_cast<std::size_t>(i) >= ids.size()) return 0;
  return ids[static_cast<std::size_t>(i)];
}

}  // namespace tavro::frame::wx
