// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/Commands.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "res/Resources.h"

namespace tavro::view {
namespace {
constexpr std::array kDevice{res::ID_READ_EEPROM, res::ID_WRITE_EEPROM, res::ID_VERIFY_EEPROM,
                             res::ID_WRITE_VERIFY_EEPROM, res::ID_BLANK_CHECK};
constexpr int kMru = res::ID_FILE_MRU_FIRST;
// kBusy spells out five consecutive recent-file ids; this stops the build if the range changes
// length.
static_assert(res::ID_FILE_MRU_LAST == kMru + 4);
constexpr std::array kBusy{res::ID_ERASE_EEPROM, res::ID_FILE_NEW,     res::ID_FILE_OPEN,
                           res::ID_FILE_SAVE,    res::ID_FILE_SAVE_AS, kMru,
                           kMru + 1,             kMru + 2,             kMru + 3,
                           kMru + 4};
}  // namespace

std::span<const int> DeviceCommandIds() { return kDevice; }
std::span<const int> BusyRefusedCommandIds() { return kBusy; }

std::string MainTitle(const std::optional<std::string>& path) {
  std::string t(path ? *path : res::Tr(res::TEXT_UNTITLED));
  t += res::Tr(res::TEXT_TITLE_SUFFIX);
  return t;
}

std::string WithDumpExtension(const std::string& path, bool* appended) {
  // Going through u8string makes the path read as UTF-8 whatever the platform's narrow encoding.
  const std::filesystem::path p(std::u8string(path.begin(), path.end()));
  // "dump" becomes "dump.bin"; "dump.hex", "dump." and "dir/" stay as they are.
  const bool add = !path.empty() && p.has_filename() && !p.has_extension();
  if (appended) *appended = add;
  if (!add) return path;
  return path + "." + std::string(res::DUMP_DEFAULT_EXT);
}

std::string WithFilterExtension(const std::string& path, int filter) {
  const std::string_view ext = filter == 2 ? res::DUMP_HEX_EXT : filter == 3 ? res::DUMP_SREC_EXT : "";
  const std::filesystem::path p(std::u8string(path.begin(), path.end()));
  if (ext.empty() || path.empty() || !p.has_filename() || p.has_extension()) return path;
  return path + "." + std::string(ext);
}

std::string FillIn(std::string text, std::initializer_list<std::string> values) {
  std::size_t i = 0;
  for (const std::string& value : values) {
    const std::string mark = "{" + std::to_string(i++) + "}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  }
  return text;
}

std::string HexNumber(std::uint32_t value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, static_cast<unsigned>(value));
  return buf;
}

}  // namespace tavro::view
