// SPDX-License-Identifier: GPL-3.0-or-later
// Starts wx once for the whole program; tests run on the GUI thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/WxTestSupport.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  ::testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();
  if (!tavro::platform::wx::StartWxForTests(
          argc, argv, [](const std::string& m) { ADD_FAILURE() << m; })) {
    std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
    return 1;
  }
  const int rc = RUN_ALL_TESTS();
  tavro::platform::wx::StopWxForTests();
  return rc;
}
