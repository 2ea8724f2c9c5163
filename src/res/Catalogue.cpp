// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/Catalogue.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

namespace tavro::res {
namespace {

// Turns the bytes of a compiled catalogue into a sorted map and wraps such a map as a lookup
// function. LoadCatalogue reads a file whole and passes it to ParseCatalogue, which checks the
// header and then walks two parallel tables, ids and texts, of length and offset pairs.
constexpr std::uint32_t kMagic = 0x950412DE;
constexpr std::uint32_t kMagicSwapped = 0xDE120495;

// Checks no bounds: the caller must know that four bytes follow at. The cast to unsigned char
// keeps bytes from 0x80 up from being sign-extended.
std::uint32_t Word(std::string_view b, std::size_t at, bool swapped) {
  const auto u = [&](std::size_t k) { return std::uint32_t(static_cast<unsigned char>(b[at + k])); };
  return swapped ? (u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3)) : (u(3) << 24 | u(2) << 16 | u(1) << 8 | u(0));
}

}  // namespace

bool ParseCatalogue(std::string_view bytes, Catalogue& out) {
  out.clear();
  if (bytes.size() < 28) return false;
  const std::uint32_t magic = Word(bytes, 0, false);
  if (magic != kMagic && magic != kMagicSwapped) return false;
  const bool swapped = magic == kMagicSwapped;
  // Major revisions 0 and 1 share the tables read here.
  if ((Word(bytes, 4, swapped) >> 16) > 1) return false;
  const std::uint64_t count = Word(bytes, 8, swapped);
  const std::uint64_t ids = Word(bytes, 12, swapped), texts = Word(bytes, 16, swapped);
  // Sums are 64-bit, so a huge 32-bit count cannot wrap past this check.
  if (ids + count * 8 > bytes.size() || texts + count * 8 > bytes.size()) return false;
  // The string of a table entry, up to its first NUL (a plural form's end).
  auto string = [&](std::uint64_t entry, std::string_view& s) {
    const std::uint64_t length = Word(bytes, entry, swapped), at = Word(bytes, entry + 4, swapped);
    if (at + length > bytes.size()) return false;
    s = bytes.substr(at, length);
    s = s.substr(0, s.find('\0'));
    return true;
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view id, text;
    if (!string(ids + i * 8, id) || !string(texts + i * 8, text)) {
      out.clear();
      return false;
    }
    // The header entry has the empty id. Untranslated entries are skipped too, and a repeated id
    // keeps its first text.
    if (!id.empty() && !text.empty()) out.emplace(std::string(id), std::string(text));
  }
  return true;
}

bool LoadCatalogue(const std::filesystem::path& file, Catalogue& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  return !in.bad() && ParseCatalogue(bytes, out);
}

Translator CatalogueTranslator(Catalogue catalogue) {
  // Copies of the returned function share this one map, which lives as long as the last of them.
  auto shared = std::make_shared<const Catalogue>(std::move(catalogue));
  return [shared](std::string_view id) {
    const auto it = shared->find(id);
    return it == shared->end() ? std::string() : it->second;
  };
}

}  // namespace tavro::res
