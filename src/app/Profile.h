// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user profile, keyed "TAVRO" / "tavro". It holds the recent-file
// list (4 entries, most recent first) and the web-address settings, written
// with their defaults on first use so a user can change them. Values are
// read as written (no variables expanded, no escapes taken). Each change the
// program makes is written at once into the profile as it is then, so what
// the user edited meanwhile stays. Where it is kept is the platform's
// (OpenProfileStore): an XDG config file ($XDG_CONFIG_HOME/tavro/tavro.ini,
// default ~/.config/tavro/, a folder made for the user alone, the file
// written through a link; ProfileXdg.cpp) or the registry key
// HKEY_CURRENT_USER\Software\TAVRO\tavro (ProfileWin.cpp).
#include <memory>
#include <string>
#include <vector>

#include "res/Resources.h"
#include "view/ViewSettings.h"

class wxConfigBase;

namespace tavro::app {

class Profile : public view::ViewSettings {
 public:
  // Opens (creating the folder and file when missing). Never fails: an
  // unusable folder leaves an in-memory profile.
  Profile();
  ~Profile() override;

  // The profile's folder (for the single-instance lock's fallback); empty
  // where the profile is no folder.
  const std::string& Folder() const { return m_folder; }

  std::vector<std::string> RecentFiles() const;
  void SetRecentFiles(const std::vector<std::string>& paths) override;
  std::string Setting(const res::WebSetting& setting) const override;

 private:
  void Reread();  // the store as it is now

  std::string m_folder;
  std::unique_ptr<wxConfigBase> m_config;
};

// Opens (reads afresh) the platform's profile store, creating it when missing, and sets
// folder to where it lives on disk (empty when it is no folder). Never fails:
// an unusable place gives a store that lives in memory only.
std::unique_ptr<wxConfigBase> OpenProfileStore(std::string& folder);

}  // namespace tavro::app
