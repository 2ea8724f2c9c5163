// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The description of a simulated programmer: CHIP[:FILE][,OPTION]...
//   CHIP      24C02 ... 24C128 (any case), "none" (programmer without a chip)
//             or "absent" (no programmer at all)
//   FILE      the chip's contents, read at start and written back on writes
//   fail-at=N      the N-th feature transfer (from 1) fails, once
//   unplug-at=N    from the N-th feature transfer on the programmer is gone
//   ident=CODE     identification answers CODE (decimal or 0x hex, 0..255)
//   latency-us=N   every feature transfer takes N microseconds
//   write-protect  the chip's WP pin is held high: writes are acknowledged
//                  and change nothing, as on a real board

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/ChipTable.h"

namespace tavro::device::sim {

enum class SimSocket { Chip, Empty, Absent };

struct SimSetup {
  SimSocket socket = SimSocket::Chip;
  std::uint8_t chipType = 0;       // 0 = 24C02 ... 6 = 24C128, when socket is Chip
  std::string file;                // empty: contents not kept in a file
  std::uint64_t failAt = 0;        // 0: no such transfer
  std::uint64_t unplugAt = 0;      // 0: never unplugged
  std::optional<std::uint8_t> ident;
  std::uint64_t latencyUs = 0;
  bool writeProtect = false;

  // Bytes of the chip in the socket (0 without one).
  std::uint32_t Capacity() const {
    return socket == SimSocket::Chip ? ChipTable[chipType].capacity() : 0u;
  }
};

// Parses text into setup. On a malformed text returns false and puts into
// error a message that quotes the bad part and names origin (where the text
// came from, for example "--simulate" or "TAVRO_SIMULATE").
bool ParseSimSetup(const std::string& text, SimSetup& setup, std::string& error,
                  const std::string& origin = "--simulate");

}  // namespace tavro::device::sim

namespace tavro::device::sim {

// One programmer of a list of simulated programmers. socketFile, when set,
// names a file holding the description of what sits in the socket now (a
// SIM of one programmer: "24C16:chip7.bin", "none", "absent"); the simulator
// reads it again whenever the programmer is looked for or opened, so a
// script changes the chip in the socket over time by rewriting it.
struct SimEntry {
  SimSetup setup;
  std::string socketFile;
};

// Several programmers: SIM;SIM;... Every printable character but '/' may
// stand in a Linux file name, so no separator is safe by itself: ';' parts
// the programmers, and a ';' that belongs to a FILE is written twice (";;").
// Each SIM is read as ParseSimSetup reads it, plus the option socket=PATH.
// A text without ';' and without socket= gives one entry, as ParseSimSetup
// would.
bool ParseSimSetupList(const std::string& text, std::vector<SimEntry>& entries, std::string& error,
                       const std::string& origin = "--simulate");

// True when text needs the list form: several programmers, or a socket file.
bool IsSimSetupList(const std::string& text);

}  // namespace tavro::device::sim
