// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Json.h"

#include <cstdio>

#include "cli/Report.h"
#include "ops/ChipSelection.h"

namespace tavro::cli {
namespace {

// Builds JSON text by appending to strings, and keeps the state that decides what a run prints.
// JsonObject and JsonArray hold only the text between the brackets; a body that is not empty means
// a comma is due. PrintJson marks the run as answered, and PrintJsonFallback prints only while
// that mark is unset, adding the members noted on the way. This state is process-wide and has no
// lock.
bool g_printed = false;
bool g_requested = false;
bool g_chipFound = false;
JsonObject& Noted() {
  static JsonObject members;
  return members;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned c = b(i);
  std::size_t n;
  unsigned min;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) n = 2, min = 0x80;
  else if ((c & 0xF0) == 0xE0) n = 3, min = 0x800;
  else if ((c & 0xF8) == 0xF0) n = 4, min = 0x10000;
  else return 0;
  // A sequence cut off by the end of the text is refused here, before the loop reads past it.
  if (i + n > s.size()) return 0;
  // The shift leaves the lead byte's payload bits: for n = 2 the mask is 0x1F, so C3 A9 gives 3,
  // then 3 << 6 | 0x29 = 0xE9.
  unsigned cp = c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i + k) & 0x3F);
  }
  // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past the end of Unicode, and
  // surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c == '\n') {
      out += "\\n";
      ++i;
    } else if (c == '\t') {
      out += "\\t";
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
    } else if (const std::size_t n = Utf8Length(text, i); n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out += "\\ufffd";
      // Steps a single byte, so a valid character right after a bad byte is kept; a cut-off E2 82
      // gives two replacements.
      ++i;
    }
  }
  return out + "\"";
}

void JsonObject::Key(std::string_view key) {
  if (!m_body.empty()) m_body += ',';
  m_body += JsonString(key);
  m_body += ':';
}

JsonObject& JsonObject::Str(std::string_view key, std::string_view value) {
  Key(key);
  m_body += JsonString(value);
  return *this;
}

JsonObject& JsonObject::Num(std::string_view key, std::int64_t value) {
  Key(key);
  m_body += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::Bool(std::string_view key, bool value) {
  Key(key);
  m_body += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::Raw(std::string_view key, std::string_view json) {
  // The text goes in as it is, so json must already be one complete JSON value.
  Key(key);
  m_body.append(json);
  return *this;
}

JsonObject& JsonObject::Append(const JsonObject& other) {
  if (!other.m_body.empty()) m_body += (m_body.empty() ? "" : ",") + other.m_body;
  return *this;
}

JsonArray& JsonArray::Add(std::string_view json) {
  if (!m_body.empty()) m_body += ',';
  m_body.append(json);
  return *this;
}

void PrintJson(const JsonObject& object) {
  std::fputs(object.Text().c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  g_printed = true;
}

void NoteChipFound() { g_chipFound = true; }

void NoteJsonMember(std::string_view key, std::string_view json) { Noted().Raw(key, json); }

bool JsonPrinted() { return g_printed; }

void RequestJson() { g_requested = true; }

bool JsonRequested() { return g_requested; }

void PrintJsonFallback(const std::string& command, int exitCode) {
  if (g_printed) return;
  JsonObject o;
  o.Str("command", command).Num("exit", exitCode);
  // The chip's type and capacity are read from the globals now, not when NoteChipFound was called.
  if (g_chipFound)
    o.Str("chip", ChipName(ops::g_chipType)).Num("capacity", static_cast<std::int64_t>(ops::g_chipCapacity));
  if (!Last().text.empty()) o.Str("message", Last().text);
  if (!Last().gloss.empty()) o.Str("error", Last().gloss);
  o.Append(Noted());
  PrintJson(o);
}

}  // namespace tavro::cli
