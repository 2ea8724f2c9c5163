// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include "cli/CmdCommon.h"
#include "cli/Commands.h"
#include "cli/Report.h"
#include "device/AccessCheck.h"

namespace tavro::cli {

// Gives the JSON form of identify and list. Identify only describes the chip already selected, so
// the selection must be settled first. List turns each programmer found into an entry, then
// derives the exit status and messages from how many opened.
int PrintIdentifyJson() {
  PrintJson(ChipObject("identify", EXIT_OK));
  return EXIT_OK;
}

// The same programmers, in the same order and with the same verdicts, as the
// text of 'list'.
int RunListJson() {
  std::vector<device::ProgrammerListing> programmers;
  if (!device::ListProgrammers(programmers)) {
    Error("cannot list the HID interfaces");
    return EXIT_NO_PROGRAMMER;
  }
  JsonArray list;
  int index = 0, opened = 0;
  bool refused = false, busy = false;
  for (const device::ProgrammerListing& p : programmers) {
    JsonObject entry;
    entry.Num("index", ++index).Str("path", p.path).Bool("opened", p.opened);
    if (!p.opened) {
      refused = refused || p.why == platform::hid::OpenFailure::PermissionDenied;
      busy = busy || p.why == platform::hid::OpenFailure::Busy;
      entry.Str("reason", device::DescribeOpenFailure(p.why));
    } else {
      ++opened;
      entry.Str("vendor", Hex(p.vendorId, 4)).Str("product", Hex(p.productId, 4));
      if (p.manufacturer) entry.Str("manufacturer", *p.manufacturer);
      if (p.product) entry.Str("product_name", *p.product);
    }
    list.Add(entry.Text());
  }
  // One that another program holds is there all the same, as in the text.
  const int code = opened > 0 || busy ? EXIT_OK : EXIT_NO_PROGRAMMER;
  JsonObject o;
  o.Str("command", "list").Num("exit", code).Raw("programmers", list.Text());
  if (refused) o.Bool("permission_denied", true);
  PrintJson(o);
  if (programmers.empty()) SayAbsent(false);
  if (refused)
    Error("the programmer's hidraw node is not accessible to this user; 'tavro-cli list' shows how to fix it");
  return code;
}

}  // namespace tavro::cli
