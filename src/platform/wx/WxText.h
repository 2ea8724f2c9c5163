// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 <-> wxString and colour conversions for the wx layer.
#include <string>
#include <string_view>

#include <wx/colour.h>
#include <wx/string.h>

#include "platform/Geometry.h"
#include "platform/Utf8.h"
#include "res/Translate.h"

namespace tavro::platform::wx {

// Bytes that are not UTF-8 (a file name) are shown as U+FFFD rather than
// turning the whole text empty.
inline wxString ToWx(std::string_view s) {
  if (IsValidUtf8(s)) return wxString::FromUTF8(s.data(), s.size());
  const std::string shown = ShowableUtf8(s);
  return wxString::FromUTF8(shown.data(), shown.size());
}

// A message id as shown: its translation, or the text itself.
inline wxString ToWxTr(std::string_view id) { return ToWx(res::Tr(id)); }

inline std::string FromWx(const wxString& s) {
  const wxScopedCharBuffer utf8 = s.utf8_str();
  return std::string(utf8.data(), utf8.length());
}

inline wxColour ToWxColour(Color c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }

inline Color FromWxColour(const wxColour& c) { return Rgb(c.Red(), c.Green(), c.Blue()); }

}  // namespace tavro::platform::wx
