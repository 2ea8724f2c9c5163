// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Language.h"

#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

#include "platform/wx/UiLanguages.h"
#include "platform/wx/WxText.h"
#include "res/Translate.h"

namespace tavro::app {
namespace {
using platform::wx::FromWx;
using platform::wx::ToWx;
}  // namespace

std::string InstallLanguage(const std::string& setting) {
  res::SetTranslator({});
  const wxString domain = ToWx(res::CATALOGUE_DOMAIN);
  const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
  const wxString sep = wxFileName::GetPathSeparator();
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(exe.GetPath() + sep + wxS("locale"));
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(exe.GetPath() + sep + wxS("..") + sep + wxS("share") +
                                                       sep + wxS("locale"));
  auto* translations = new wxTranslations();
  wxTranslations::Set(translations);  // owns it from here

  const std::vector<std::string> preferred = platform::wx::PreferredUiLanguages();
  // Listing the installed catalogues walks every language folder of every
  // search path (milliseconds at each start); when the program's own texts
  // are chosen anyway (a C or Chinese locale) it is skipped.
  if (res::CandidateLanguages(setting, preferred).empty()) return {};
  std::vector<std::string> available;
  for (const wxString& l : translations->GetAvailableTranslations(domain)) available.push_back(FromWx(l));
  const std::string lang = res::ChooseLanguage(setting, preferred, available);
  if (lang.empty()) return {};

  translations->SetLanguage(ToWx(lang));
  if (!translations->AddCatalog(domain, wxLANGUAGE_CHINESE_SIMPLIFIED)) return {};
  res::SetTranslator([domain](std::string_view id) {
    const wxString key = ToWx(id);
    const wxString& text = wxGetTranslation(key, domain);
    return text == key ? std::string() : FromWx(text);
  });
  return lang;
}

}  // namespace tavro::app
