// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Programmers that are present but cannot be opened. The find loop skips
// them silently; this says which they are and why, so a user learns that a
// missing device permission, not a missing programmer, is the trouble.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid/HidPlatform.h"

namespace tavro::device {

struct UnopenableProgrammer {
  std::string path;
  platform::hid::OpenFailure why = platform::hid::OpenFailure::Other;
};

// One interface that is the programmer, or would be if it could be opened.
struct ProgrammerListing {
  std::string path;
  bool opened = false;
  platform::hid::OpenFailure why = platform::hid::OpenFailure::None;  // when not opened
  // When opened: the ids it reports and its strings (empty when it has none).
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
};

// Every programmer present, in enumeration order, each opened once to read
// its ids and strings and closed again. Interfaces whose ids the enumeration
// does not report are listed only when they open and prove to be one. False
// when the interfaces cannot be enumerated at all.
bool ListProgrammers(std::vector<ProgrammerListing>& out);

// Only interfaces whose ids the enumeration itself reports can be told to
// be programmers without opening them; others are not looked at.
std::vector<UnopenableProgrammer> FindUnopenableProgrammers();

// What a search for the programmer looked at, for saying why none was
// found: every HID interface the backend lists, and the system's raw HID
// nodes (nullopt where the system has no such thing).
std::vector<platform::hid::HidInterfaceInfo> SurveyInterfaces();
std::optional<std::vector<std::string>> RawHidNodes();

// A device string (UTF-16) as UTF-8, for showing it.
std::string NarrowUtf16(const char16_t* s);

// "permission denied", "busy: held by another program", ...
const char* DescribeOpenFailure(platform::hid::OpenFailure why);

// One line for a terminal: the node, the reason and, for a refused
// permission, how to install the udev rule.
std::string AccessProblemLine(const UnopenableProgrammer& p);

// Why the interface at path (as given to --device) is no programmer this
// process can use: the reason it does not open (with the udev hint for a
// refused permission), the ids of another device, or, for a path the
// enumeration does not list, what the path is ("no such file or device",
// "a folder, not a device", "a regular file, not a HID device"). Empty when
// it is a programmer and opens.
std::string WhyNotAProgrammer(const std::string& path);

}  // namespace tavro::device
