// SPDX-License-Identifier: GPL-3.0-or-later
// Every command number of the program has a wx id that fits a signed 16-bit
// value, distinct from the others and from wx's own range, and maps back.
#include <gtest/gtest.h>

#include <set>

#include <wx/defs.h>

#include "frame/wx/CommandMap.h"
#include "res/Resources.h"

namespace tavro::frame::wx {
namespace {

TEST(AppCommandMap, EveryCommandFitsAndRoundTrips) {
  std::set<int> seen;
  for (int command : res::AllCommandIds()) {
    const int id = ToWxId(command);
    EXPECT_GT(id, wxID_HIGHEST) << command;
    EXPECT_LE(id, 32767) << command;
    EXPECT_TRUE(seen.insert(id).second) << command;
    EXPECT_EQ(FromWxId(id), command);
  }
  for (int command : {res::ID_READ_EEPROM, res::IDC_AUTOSELECT, 57616, 57620, res::ID_APP_EXIT})
    EXPECT_NE(ToWxId(command), wxID_NONE) << command;
  EXPECT_EQ(ToWxId(12345), wxID_NONE);
  EXPECT_EQ(FromWxId(wxID_OK), 0);
}

}  // namespace
}  // namespace tavro::frame::wx
