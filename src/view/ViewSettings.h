// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main view keeps in the user's profile: the web-address settings
// it shows and opens, and the recent-file list. The application's profile
// implements it; the view never sees where or how it is stored.
#include <string>
#include <vector>

#include "res/Resources.h"

namespace tavro::view {

class ViewSettings {
 public:
  virtual ~ViewSettings() = default;
  virtual std::string Setting(const res::WebSetting& setting) const = 0;
  virtual void SetRecentFiles(const std::vector<std::string>& paths) = 0;
};

}  // namespace tavro::view
