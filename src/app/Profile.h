// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user profile, keyed "TAVRO" / "tavro": an XDG config file
// ($XDG_CONFIG_HOME/tavro/tavro.ini, default ~/.config/tavro/), made with
// user-only permissions. It holds the recent-file list (4 entries, most
// recent first) and the web-address settings, written with their defaults
// on first use so a user can change them.
#include <memory>
#include <string>
#include <vector>

#include "res/Resources.h"
#include "view/ViewSettings.h"

class wxFileConfig;

namespace tavro::app {

class Profile : public view::ViewSettings {
 public:
  // Opens (creating the folder and file when missing). Never fails: an
  // unusable folder leaves an in-memory profile.
  Profile();
  ~Profile() override;

  // The profile's folder (for the single-instance lock's fallback).
  const std::string& Folder() const { return m_folder; }

  std::vector<std::string> RecentFiles() const;
  void SetRecentFiles(const std::vector<std::string>& paths) override;
  std::string Setting(const res::WebSetting& setting) const override;

 private:
  std::string m_folder;
  std::unique_ptr<wxFileConfig> m_config;
};

// $XDG_CONFIG_HOME/tavro, or ~/.config/tavro.
std::string ProfileFolder();

}  // namespace tavro::app
