// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdlib>
#include <cwchar>

#include "platform/wx/UiLanguages.h"
#include "platform/win/WinApi.h"

namespace tavro::platform::wx {

namespace {

// The system writes them "en-US" (ASCII); catalogues are named "en_US".
void Add(std::vector<std::string>& out, const wchar_t* name) {
  std::string s;
  for (const wchar_t* p = name; *p != 0; ++p) s.push_back(*p == L'-' ? '_' : static_cast<char>(*p & 0x7F));
  if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
}

}  // namespace

std::vector<std::string> PreferredUiLanguages() {
  // The display languages, as the user ordered them; then the one display
  // language older systems know; then the regional format, which a user
  // with no other choice made may expect the program to follow.
  std::vector<std::string> out;
  // LANGUAGE, as gettext programs read it ("zh_CN:en"), is a choice made
  // for this start and wins over the system's (scripts and tests pin the
  // language with it, whatever the display language is).
  if (const char* env = std::getenv("LANGUAGE"); env != nullptr && *env != 0) {
    std::string list(env);
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t end = std::min(list.find(':', at), list.size());
      std::string one = list.substr(at, end - at);
      if (!one.empty() && std::find(out.begin(), out.end(), one) == out.end()) out.push_back(one);
      at = end + 1;
    }
    if (!out.empty()) return out;
  }
  ULONG count = 0;
  ULONG size = 0;
  if (::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
    std::wstring names(size, L'\0');
    if (::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size))
      for (const wchar_t* p = names.c_str(); *p != 0; p += std::wcslen(p) + 1) Add(out, p);
  }
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (out.empty() &&
      ::LCIDToLocaleName(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
    Add(out, name);
  if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0) Add(out, name);
  return out;
}

}  // namespace tavro::platform::wx
