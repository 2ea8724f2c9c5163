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

// The file that a link at path (or a chain of them) names: the profile is
// written there and the link stays a link.
fs::path ThroughLinks(fs::path path) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return fs::absolute(path, ec);
}
}  // namespace

std::unique_ptr<wxConfigBase> OpenProfileStore(std::string& folder) {
  folder = ProfileFolder();
  std::error_code ec;
  fs::create_directories(fs::path(folder).parent_path(), ec);
  // Made here, the folder is the user's alone; one the user made is left as
  // it is.
  ::mkdir(folder.c_str(), 0700);
  const fs::path file = ThroughLinks(fs::path(folder) / "tavro.ini");
  // Values are the text after "=" as it stands: no backslash escapes (a
  // path's backslash stays) and no environment variables ($HOME stays).
  auto config = std::make_unique<wxFileConfig>(platform::wx::ToWx(res::TEXT_APP_NAME), wxS("TAVRO"),
                                               platform::wx::ToWx(file.string()), wxString(),
                                               wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_NO_ESCAPE_CHARACTERS);
  config->SetUmask(0077);
  return config;
}

}  // namespace tavro::app
