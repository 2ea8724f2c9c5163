// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 <-> wxString and colour conversions for the wx layer.
#include <string>
#include <string_view>

#include <wx/colour.h>
#include <wx/string.h>

#include "platform/Geometry.h"
#include "res/Translate.h"

namespace tavro::platform::wx {

inline wxString ToWx(std::string_view s) { return wxString::FromUTF8(s.data(), s.size()); }

// A message id as shown: its translation, or the text itself.
inline wxString ToWxTr(std::string_view id) { return ToWx(res::Tr(id)); }

inline std::string FromWx(const wxString& s) {
  const wxScopedCharBuffer utf8 = s.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

inline wxColour ToWxColour(Color c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }

inline Color FromWxColour(const wxColour& c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

}  // namespace tavro::platform::wx
