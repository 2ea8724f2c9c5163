// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Profile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <wx/fileconf.h>

#include "platform/wx/WxText.h"
#include "view/RecentFiles.h"

namespace tavro::app {
namespace {
using platform::wx::FromWx;
using platform::wx::ToWx;
namespace fs = std::filesystem;

wxString Key(std::string_view group, std::string_view key) {
  return ToWx("/" + std::string(group) + "/" + std::string(key));
}

}  // namespace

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

Profile::Profile() : m_folder(ProfileFolder()) {
  std::error_code ec;
  fs::create_directories(m_folder, ec);
  ::chmod(m_folder.c_str(), 0700);  // the folder is the user's alone
  const std::string file = (fs::path(m_folder) / "tavro.ini").string();
  m_config = std::make_unique<wxFileConfig>(ToWx(res::TEXT_APP_NAME), wxS("TAVRO"), ToWx(file), wxString(),
                                            wxCONFIG_USE_LOCAL_FILE);
  m_config->SetUmask(0077);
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

Profile::~Profile() {
  if (m_config) m_config->Flush();
}

std::vector<std::string> Profile::RecentFiles() const {
  std::vector<std::string> out;
  for (int i = 1; i <= res::RECENT_FILE_COUNT; ++i) {
    wxString v;
    if (m_config->Read(Key(res::RECENT_GROUP, "File" + std::to_string(i)), &v) && !v.empty())
      out.push_back(view::RecentPathFromProfile(FromWx(v)));
  }
  return out;
}

void Profile::SetRecentFiles(const std::vector<std::string>& paths) {
  m_config->DeleteGroup(ToWx("/" + std::string(res::RECENT_GROUP)));
  for (std::size_t i = 0; i < paths.size() && i < static_cast<std::size_t>(res::RECENT_FILE_COUNT); ++i)
    m_config->Write(Key(res::RECENT_GROUP, "File" + std::to_string(i + 1)), ToWx(view::RecentPathToProfile(paths[i])));
  m_config->Flush();
}

std::string Profile::Setting(const res::WebSetting& setting) const {
  wxString v;
  if (m_config->Read(Key(res::SETTINGS_GROUP, setting.key), &v) && !v.empty()) return FromWx(v);
  return std::string(setting.defaultValue);
}

}  // namespace tavro::app
