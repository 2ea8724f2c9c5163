// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs one worker of the operations to its end on behalf of a command.

#include <optional>

#include "cli/CliHost.h"
#include "ops/Operations.h"

namespace tavro::cli {

// Starts the worker for kind (with its check), pumps the status channel
// until it has ended and fills report. When it ran to success or found a
// difference: nullopt, the caller words the result. Otherwise the failure
// is said and its exit status returned; readsIntoFile adds that fileName was
// not written. A stop signal (cli/Interrupt.h) stops the worker at its next
// block; the tool then says how far it got and returns 128 + the signal.
std::optional<int> RunOperation(CliHost& host, ops::OpKind kind, int wanted, ops::WorkerReport& report,
                                bool readsIntoFile = false, const std::string& fileName = {});

}  // namespace tavro::cli
