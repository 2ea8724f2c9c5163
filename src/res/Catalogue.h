// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A compiled translation catalogue (the .mo file msgfmt makes of a po/*.po)
// read without a toolkit, for the command-line tool: the same catalogue the
// desktop program loads through wx, so both show one translation.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "res/Translate.h"

namespace tavro::res {

// Message id -> translation. Plural forms and the header entry are left
// out; an id with a context is kept as "context\x04id", as msgfmt stores it.
using Catalogue = std::map<std::string, std::string, std::less<>>;

// Parses the bytes of a .mo file (either byte order). False when they are
// not one, or an entry points outside them; out then holds nothing.
bool ParseCatalogue(std::string_view bytes, Catalogue& out);

// Reads and parses the file; false when it cannot be read or parsed.
bool LoadCatalogue(const std::filesystem::path& file, Catalogue& out);

// A lookup over catalogue for SetTranslator.
Translator CatalogueTranslator(Catalogue catalogue);

}  // namespace tavro::res
