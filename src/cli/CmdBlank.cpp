// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/CmdCommon.h"
#include "cli/Commands.h"
#include "cli/Report.h"
#include "dumpfile/Compare.h"
#include "ops/ChipSelection.h"
#include "res/Resources.h"

namespace tavro::cli {

// Reads the whole chip and reports whether its bytes are all 0xFF, as JSON or as text, with the
// exit status giving the same verdict. A failed read returns its own status before anything is
// checked.
int RunBlank(CliHost& host, const DataOptions& options, int wanted) {
  if (const auto failed = ReadWholeChip(host, wanted)) return *failed;
  const dumpfile::BlankCheck b = dumpfile::CheckBlank(host.Image());
  // Tests whether an address is present, not its value, so a difference at address 0 still gives
  // EXIT_DIFFERENCE.
  const int code = b.first ? EXIT_DIFFERENCE : EXIT_OK;
  if (options.json) {
    JsonObject o = ChipObject("blank", code);
    o.Bool("blank", !b.first).Num("not_blank", static_cast<std::int64_t>(b.notBlank));
    if (b.first)
      o.Raw("first_not_blank", JsonObject().Num("address", *b.first).Num("value", b.firstValue).Text());
    PrintJson(o);
  }
  if (!b.first) {
    SaySuccess("blank (all 0xFF)");
    return code;
  }
  Say(res::TEXT_STATE_FAILURE, "the chip is not blank");
  // The JSON object already carries these details.
  if (!options.json)
    std::printf("first byte not 0xFF at %s: %s; %llu of %u bytes are not 0xFF\n", Hex(*b.first, 4).c_str(),
                Hex(b.firstValue, 2).c_str(), static_cast<unsigned long long>(b.notBlank), unsigned(ops::g_chipCapacity));
  return code;
}

}  // namespace tavro::cli
