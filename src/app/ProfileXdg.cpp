// SPDX-License-Identifier: GPL-3.0-or-later
// The profile as an XDG config file with user-only permissions.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <wx/fileconf.h>

#include "app/Profile.h"
#include "platform/wx/WxText.h"

namespace tavro::app {
namespace {
namespace fs = std::filesystem;

// $XDG_CONFIG_HOME/tavro, or ~/.config/tavro.
std::string ProfileFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : ".") / ".config";
  }
  return (base / "tavro").string();
}
}  // namespace

std::unique_ptr<wxConfigBase> OpenProfileStore(std::string& folder) {
  folder = ProfileFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  ::chmod(folder.c_str(), 0700);  // the folder is the user's alone
  const std::string file = (fs::path(folder) / "tavro.ini").string();
  auto config = std::make_unique<wxFileConfig>(platform::wx::ToWx(res::TEXT_APP_NAME), wxS("TAVRO"),
                                               platform::wx::ToWx(file), wxString(), wxCONFIG_USE_LOCAL_FILE);
  config->SetUmask(0077);
  return config;
}

}  // namespace tavro::app
