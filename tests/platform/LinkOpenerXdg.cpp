// SPDX-License-Identifier: GPL-3.0-or-later
// The system's program starts on POSIX systems (Windows opens addresses
// through the shell, with no runner).
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/LinkOpener.h"

using tavro::platform::ProcessRunner;
using tavro::platform::SystemProcessRunner;

// The real runner starts programs from the argument vector itself: no
// shell sees the arguments.
TEST(SystemRunner, ArgumentsReachTheProgramUnchanged) {
  const std::string arg = "a \"b\" ; echo c $(id) `id` | d\ne";
  ProcessRunner::Outcome o = SystemProcessRunner().Run({"printf", "%s", arg}, 10000, true);
  ASSERT_EQ(o.startError, 0);
  ASSERT_TRUE(o.exited);
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.output, arg);
  o = tavro::platform::SystemProcessRunner().Run({"sh", "-c", "exit 3"}, 10000, false);
  EXPECT_TRUE(o.exited);
  EXPECT_EQ(o.exitCode, 3);
  o = tavro::platform::SystemProcessRunner().Run({"tavro-no-such-program-x"}, 1000, true);
  EXPECT_EQ(o.startError, ENOENT);
  EXPECT_EQ(tavro::platform::SystemProcessRunner().Start({"tavro-no-such-program-x"}), ENOENT);
}
