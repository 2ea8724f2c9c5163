// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting wx inside a test program: the GTK environment that keeps runs
// quiet and small, an assert handler that reports instead of opening a box,
// wx logging to stderr, and the wx desktop installed.
//
//   int main(int argc, char** argv) {
//     ::testing::InitGoogleTest(&argc, argv);
//     if (!StartWxForTests(argc, argv, [](const std::string& m) { ADD_FAILURE() << m; }))
//       return 1;
//     int rc = RUN_ALL_TESTS();
//     StopWxForTests();
//     return rc;
//   }
#include <functional>
#include <string>

namespace tavro::platform::wx {

using AssertReporter = std::function<void(const std::string& message)>;

// Sets GTK_OVERLAY_SCROLLING=0, GDK_GL=disable and GSETTINGS_BACKEND=memory
// unless already set. Call before the toolkit starts.
void PrepareToolkitEnvironment();
// wx asserts go to the reporter (stderr when empty), never to a dialog; wx
// log messages go to stderr.
void InstallAssertHandler(AssertReporter reporter);
// Environment, a plain wxApp, wxEntryStart, asserts, logging, WxDesktop.
// False when the toolkit cannot start (no display).
bool StartWxForTests(int& argc, char** argv, AssertReporter reporter);
void StopWxForTests();
// Runs the event loop's pending work until pred is true or timeoutMs passes.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs);

}  // namespace tavro::platform::wx
