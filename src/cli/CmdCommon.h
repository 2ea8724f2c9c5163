// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands in Cmd*.cpp share.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliHost.h"
#include "cli/Json.h"

namespace tavro::cli {

// Reads the whole chip into host.Image(). nullopt on success, else the
// failure was said and its exit status is returned.
std::optional<int> ReadWholeChip(CliHost& host, int wanted);

// {"command", "exit", "chip", "capacity"} of the selected chip.
JsonObject ChipObject(const std::string& command, int exitCode);

// "success: 24C16, 2048 bytes " + done, said as the system's 成功.
void SaySuccess(const std::string& done);

// Up to max bytes from at, as "3A 4B 5C" (spaced) or "3a4b5c".
std::string BytesText(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t max, bool spaced);

}  // namespace tavro::cli
