// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Profile.h"

#include <wx/config.h>

#include "platform/wx/WxText.h"
#include "view/RecentFiles.h"

namespace tavro::app {
namespace {
using platform::wx::FromWx;
using platform::wx::ToWx;

// Keeps the recent-file list and the settings in the store from OpenProfileStore, under paths of
// the form /group/key. Construction fills in missing defaults, the getters read the store afresh
// on each call, and changes are flushed as they are made.
wxString Key(std::string_view group, std::string_view key) {
  return ToWx("/" + std::string(group) + "/" + std::string(key));
}

}  // namespace

Profile::Profile() {
  Reread();
  bool added = false;
  for (const res::WebSetting* s : {&res::SETTING_HOME_PAGE, &res::SETTING_SUPPORT_PAGE,
                                   &res::SETTING_WELCOME_ADDRESS, &res::SETTING_MAIN_ADDRESS,
                                   &res::SETTING_SECOND_ADDRESS}) {
    const wxString key = Key(res::SETTINGS_GROUP, s->key);
    if (!m_config->HasEntry(key)) {
      m_config->Write(key, ToWx(s->defaultValue));
      added = true;
    }
  }
  if (added) m_config->Flush();
}

// Every change is written at once; nothing is left to write at the end.
Profile::~Profile() = default;

void Profile::Reread() {
  m_config = OpenProfileStore(m_folder);
  m_config->SetExpandEnvVars(false);  // "$HOME" in a value is those five characters
}

std::vector<std::string> Profile::RecentFiles() const {
  std::vector<std::string> out;
  for (int i = 1; i <= res::RECENT_FILE_COUNT; ++i) {
    wxString v;
    // Gaps close up: with File1 and File3 stored, the result has two entries.
    if (m_config->Read(Key(res::RECENT_GROUP, "File" + std::to_string(i)), &v) && !v.empty())
      out.push_back(view::RecentPathFromProfile(FromWx(v)));
  }
  return out;
}

void Profile::SetRecentFiles(const std::vector<std::string>& paths) {
  // The profile as it is now: what the user changed in it meanwhile (another
  // group, an address) stays, and only the entries that differ are written.
  Reread();
  for (int i = 1; i <= res::RECENT_FILE_COUNT; ++i) {
    const wxString key = Key(res::RECENT_GROUP, "File" + std::to_string(i));
    wxString now;
    const bool there = m_config->Read(key, &now);
    if (static_cast<std::size_t>(i) <= paths.size()) {
      const wxString value = ToWx(view::RecentPathToProfile(paths[i - 1]));
      if (!there || now != value) m_config->Write(key, value);
    } else if (there) {
      m_config->DeleteEntry(key);
    }
  }
  m_config->Flush();
}

std::string Profile::Setting(const res::WebSetting& setting) const {
  wxString v;
  // An empty entry counts as unset and gives the default.
  if (m_config->Read(Key(res::SETTINGS_GROUP, setting.key), &v) && !v.empty()) return FromWx(v);
  return std::string(setting.defaultValue);
}

}  // namespace tavro::app
