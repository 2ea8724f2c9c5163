// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The --json output: one object on stdout a run, for scripts on a production
// line; the human messages stay on stderr.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::cli {

// A JSON string literal of UTF-8 text; bytes that are not UTF-8 become U+FFFD,
// so the output stays valid whatever a file name holds.
std::string JsonString(std::string_view text);

// Members in the order added.
class JsonObject {
 public:
  JsonObject& Str(std::string_view key, std::string_view value);
  JsonObject& Num(std::string_view key, std::int64_t value);
  JsonObject& Bool(std::string_view key, bool value);
  JsonObject& Raw(std::string_view key, std::string_view json);  // an object or array already built
  JsonObject& Append(const JsonObject& other);                    // other's members after these
  std::string Text() const { return "{" + m_body + "}"; }

 private:
  void Key(std::string_view key);
  std::string m_body;
};

class JsonArray {
 public:
  JsonArray& Add(std::string_view json);
  std::string Text() const { return "[" + m_body + "]"; }

 private:
  std::string m_body;
};

// Prints the run's object on stdout, a line of its own.
void PrintJson(const JsonObject& object);

// What the object of a failed run holds besides its outcome, once known:
// NoteChipFound after the chip was identified or checked (chip, capacity);
// NoteJsonMember for anything else (a write's ranges), in the order noted.
void NoteChipFound();
void NoteJsonMember(std::string_view key, std::string_view json);

// When the run printed no object (it failed before its result): prints
// {"command", "exit", "chip", "capacity", "message", "error", ...} from the
// last message said and the members noted.
void PrintJsonFallback(const std::string& command, int exitCode);

// Set once by the parser: stdout is for the object alone.
void RequestJson();
bool JsonRequested();

// True once an object was printed on stdout.
bool JsonPrinted();

}  // namespace tavro::cli
