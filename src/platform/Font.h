// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A font by description, as the controls ask for one. height < 0 is the
// character height in pixels, height > 0 the cell height, 0 the default.
#include <string>

namespace tavro::platform {

struct FontDesc {
  std::string face;  // UTF-8; empty = the platform's default GUI face
  int height = 0;
  int width = 0;
  int weight = 0;  // 0 default, 100 thin, 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  friend bool operator==(const FontDesc&, const FontDesc&) = default;
};

}  // namespace tavro::platform
