// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gang mode: one command on several programmers at the same time, one
// worker thread per programmer, each with its own link (backend and path)
// and nothing process-wide chosen. With it the production line's options:
// serial numbers, the per-chip log and the wait-for-chip loop.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/DataOptions.h"
#include "cli/Production.h"

namespace tavro::cli {

struct GangOptions {
  std::vector<std::string> devices;  // --device values in order: "all", "1,3", paths
  std::optional<SerialSpec> serial;  // --serial
  std::string serialFile;            // --serial-file
  std::optional<std::uint64_t> serialStart;  // --serial-start
  std::string log;                   // --log
  bool loop = false;                 // --loop
  bool quiet = false;                // --quiet: no beeps in the loop

  // True when the run goes through gang mode: several programmers named,
  // or one of the production line's options given.
  bool Wanted() const;
};

struct GangRequest {
  std::string command;  // write, verify, erase, blank, read
  std::string file;     // write, verify: the image; read: the name pattern
  std::string chip;     // "auto" or a chip name
  DataOptions data;
  GangOptions gang;
};

// What gang mode refuses on the command line before anything is opened;
// empty when the request may run.
std::string CheckGangRequest(const GangRequest& request);

// Runs the request on every programmer named and returns the exit status:
// 0 when every one succeeded; with one programmer its own status; with
// several and any failed EXIT_SOME_FAILED. The loop ends on Ctrl+C between
// chips, with 0 when no chip failed, else EXIT_SOME_FAILED.
int RunGang(const GangRequest& request);

// "dump-{n}.bin" with n and serial put in; {serial} without a serial stays.
std::string ExpandNamePattern(const std::string& pattern, int number, std::optional<std::uint64_t> serial);

}  // namespace tavro::cli
