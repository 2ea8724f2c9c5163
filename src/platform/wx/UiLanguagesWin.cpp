// SPDX-License-Identifier: GPL-3.0-or-later
#include <wx/uilocale.h>

#include "platform/wx/UiLanguages.h"
#include "platform/wx/WxText.h"

namespace tavro::platform::wx {

std::vector<std::string> PreferredUiLanguages() {
  // The system writes them "en-GB".
  std::vector<std::string> out;
  for (const wxString& l : wxUILocale::GetPreferredUILanguages()) {
    std::string s = FromWx(l);
    for (char& c : s)
      if (c == '-') c = '_';
    out.push_back(s);
  }
  return out;
}

}  // namespace tavro::platform::wx
