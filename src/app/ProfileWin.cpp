// SPDX-License-Identifier: GPL-3.0-or-later
// The profile in the registry: HKEY_CURRENT_USER\Software\TAVRO\tavro, one
// sub-key per group, as a Windows program of this kind keeps its settings.
#include <wx/string.h>
#include <wx/buffer.h>
#include <wx/msw/regconf.h>

#include "app/Profile.h"
#include "platform/wx/WxText.h"

namespace tavro::app {

std::unique_ptr<wxConfigBase> OpenProfileStore(std::string& folder) {
  folder.clear();
  return std::make_unique<wxRegConfig>(platform::wx::ToWx(res::TEXT_APP_NAME), platform::wx::ToWx(res::PROFILE_VENDOR), wxString(),
                                       wxString(), wxCONFIG_USE_LOCAL_FILE);
}

}  // namespace tavro::app
