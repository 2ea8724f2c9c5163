#pragma once
// Programmers that are present but cannot be opened. The find loop skips
// them silently; this says which they are and why, so a user learns that a
// missing device permission, not a missing programmer, is the trouble.
#include <string>
#include <vector>

#include "platform/hid/HidPlatform.h"

namespace tavro::device {

struct UnopenableProgrammer {
  std::string path;
  platform::hid::OpenFailure why = platform::hid::OpenFailure::Other;
};

// Only interfaces whose ids the enumeration itself reports can be told to
// be programmers without opening them; others are not looked at.
std::vector<UnopenableProgrammer> FindUnopenableProgrammers();

// "permission denied", "busy: held by another program", ...
const char* DescribeOpenFailure(platform::hid::OpenFailure why);

// One line for a terminal: the node, the reason and, for a refused
// permission, how to install the udev rule.
std::string AccessProblemLine(const UnopenableProgrammer& p);

}  // namespace tavro::device
