// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/LinkOpener.h"


using namespace tavro::platform;
using Argv = std::vector<std::string>;

TEST(LinkOpener, SchemeIsAddedOnlyWhereMissing) {
  const std::pair<const char*, const char*> cases[] = {
      {"www.example.com", "http://www.example.com"},
      {"example.com/a?b=c", "http://example.com/a?b=c"},
      {"www.example.com:8080/x", "http://www.example.com:8080/x"},  // a port is no scheme
      {"http://example.com", "http://example.com"},
      {"HTTPS://example.com", "HTTPS://example.com"},
      {"mailto:a@b.c", "mailto:a@b.c"},
      {"-x", "http://-x"},  // never an option to a program
      {"", "http://"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(tavro::platform::AddressForOpening(in), out) << in;
}

// The opening quote before a placeholder is cut off with it, but the space before that quote
// stays, so the results end in a blank. Whatever follows the placeholder is lost, such as "-tail"
// or "--flag".
TEST(LinkOpener, TemplateIsCutAtItsFirstPlaceholder) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"C:\\Program Files\\B\\b.exe\" -nohome \"%1\" -x", "\"C:\\Program Files\\B\\b.exe\" -nohome "},
      {"b.exe %1 \"%1\"", "b.exe %1 "},   // the quoted one is looked for first
      {"b.exe -url %1 -tail", "b.exe -url "},
      {"b.exe", "b.exe"},                 // no placeholder: kept whole
      {"firefox-esr %u", "firefox-esr "},
      {"chromium \"%U\" --flag", "chromium "},
      {"app --name=100%% %f", "app --name=100%% "},  // "%%" is no placeholder
      {"app %%u", "app %%u"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(tavro::platform::CutAtPlaceholder(in), out) << in;
}

// Double quotes and control characters become a percent sign and two upper-case hex digits. "&",
// "=" and bytes above 0x7F pass through, so an ordinary address is not altered.
TEST(LinkOpener, AddressArgumentEncoding) {
  EXPECT_EQ(tavro::platform::EncodeAddressArgument("http://a/b?c=d&e=f"), "http://a/b?c=d&e=f");
  EXPECT_EQ(tavro::platform::EncodeAddressArgument("x\"y"), "x%22y");
  // The literal has seven characters; the length of 8 takes in its terminating NUL, which must
  // come out as "%00" rather than end the text.
  EXPECT_EQ(tavro::platform::EncodeAddressArgument(std::string("a\nb\tc\x01\x1F", 8)), "a%0Ab%09c%01%1F%00");  // a NUL too
  EXPECT_EQ(tavro::platform::EncodeAddressArgument("\xE4\xB8\xAD"), "\xE4\xB8\xAD");  // UTF-8 kept
}

// The two blanks before the address are expected: one is left over from the cut template, the
// other is put in front of the quoted address. "b.exe" has no placeholder and so shows only the
// second. Blanks and "&" inside the address stay as they are, held together by the quotes.
TEST(LinkOpener, WindowsCommandLine) {
  EXPECT_EQ(tavro::platform::BuildWindowsCommandLine("\"C:\\B\\b.exe\" -nohome \"%1\" -tail", "http://a/\"x\" & y"),
            "\"C:\\B\\b.exe\" -nohome  \"http://a/%22x%22 & y\"");
  EXPECT_EQ(tavro::platform::BuildWindowsCommandLine("b.exe", "http://a"), "b.exe \"http://a\"");
}

// Runs of blanks separate words and leave no empty ones. Inside double quotes blanks belong to the
// word, and a backslash makes the next quote or backslash literal.
TEST(LinkOpener, ExecWords) {
  EXPECT_EQ(tavro::platform::SplitExecWords("  /usr/bin/firefox-esr   --new-window "),
            (Argv{"/usr/bin/firefox-esr", "--new-window"}));
  EXPECT_EQ(tavro::platform::SplitExecWords("\"/opt/My Browser/b\" -a \"x \\\"y\\\" \\\\z\""),
            (Argv{"/opt/My Browser/b", "-a", "x \"y\" \\z"}));
  // Field codes such as "%i" vanish without leaving an empty word, while "%%" becomes a single
  // percent sign.
  EXPECT_EQ(tavro::platform::SplitExecWords("b %i %c -p 100%%"), (Argv{"b", "-p", "100%"}));
  // A quote that is not closed runs to the end of the text instead of failing.
  EXPECT_EQ(tavro::platform::SplitExecWords("b \"unclosed arg"), (Argv{"b", "unclosed arg"}));
  EXPECT_TRUE(tavro::platform::SplitExecWords("   ").empty());
}

TEST(LinkOpener, BrowserArgvKeepsTheAddressOneArgument) {
  // Quotes, spaces, shell metacharacters and control characters cannot
  // split the address or add a command: it is the last single argument.
  const std::string nasty = "http://x/\" ; rm -rf ~ ; echo \"\n$(id)`id` | & > <";
  const Argv argv = tavro::platform::BuildBrowserArgv("/usr/bin/browser --flag %u --after", nasty);
  // The template ends at "%u", so "--after" is dropped: two words remain and the address is the
  // third.
  ASSERT_EQ(argv.size(), 3u);
  EXPECT_EQ(argv[0], "/usr/bin/browser");
  EXPECT_EQ(argv[1], "--flag");
  EXPECT_EQ(argv[2], "http://x/%22 ; rm -rf ~ ; echo %22%0A$(id)`id` | & > <");
  // Without a placeholder the address goes at the end.
  EXPECT_EQ(tavro::platform::BuildBrowserArgv("b -x", "http://a"), (Argv{"b", "-x", "http://a"}));
  // A template that names no program gives nothing to start.
  EXPECT_TRUE(tavro::platform::BuildBrowserArgv("%u", "http://a").empty());
}

// Only the Exec line of the "[Desktop Entry]" group counts, wherever that group stands among the
// others, and blanks around the key and the value are trimmed. An empty Exec is treated like a
// missing one.
TEST(LinkOpener, DesktopEntryExec) {
  const char* entry =
      "# comment\n"
      "[Desktop Action new]\nExec=wrong --new\n"
      "[Desktop Entry]\nName=Browser\n Exec = /usr/bin/b %u \nType=Application\n"
      "[Other]\nExec=also-wrong\n";
  EXPECT_EQ(tavro::platform::ExecOfDesktopEntry(entry), "/usr/bin/b %u");
  EXPECT_EQ(tavro::platform::ExecOfDesktopEntry("[Desktop Entry]\nName=x\n"), std::nullopt);
  EXPECT_EQ(tavro::platform::ExecOfDesktopEntry("[Desktop Entry]\nExec=\n"), std::nullopt);
  // A dash in an id may also stand for a subfolder, so each data folder gives two paths, the plain
  // name first. Both paths of one folder come before those of the next, which keeps the order of
  // the folders as the order of preference.
  EXPECT_EQ(tavro::platform::DesktopEntryCandidates("kde4-b.desktop", {"/h", "/u"}),
            (Argv{"/h/applications/kde4-b.desktop", "/h/applications/kde4/b.desktop",
                  "/u/applications/kde4-b.desktop", "/u/applications/kde4/b.desktop"}));
}

// 42 is the code for success. Different errors may share a code: EACCES and EPERM both give 5,
// ENOENT and EIO both give 2.
TEST(LinkOpener, ResultCodes) {
  const std::pair<int, int> starts[] = {{0, 42}, {ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5},
                                        {EPERM, 5}, {ENOMEM, 8}, {EAGAIN, 0}, {ENOEXEC, 11},
                                        {ETXTBSY, 26}, {EIO, 2}};
  for (auto [err, code] : starts) EXPECT_EQ(tavro::platform::StartErrorCode(err), code) << err;

  auto exited = [](int status) {
    ProcessRunner::Outcome o;
    o.exited = true;
    o.exitCode = status;
    return o;
  };
  EXPECT_EQ(tavro::platform::ShellOpenCode(exited(0)), 42);
  EXPECT_EQ(tavro::platform::ShellOpenCode(exited(1)), 27);
  EXPECT_EQ(tavro::platform::ShellOpenCode(exited(2)), 2);
  EXPECT_EQ(tavro::platform::ShellOpenCode(exited(3)), 31);
  EXPECT_EQ(tavro::platform::ShellOpenCode(exited(4)), 31);
  EXPECT_EQ(tavro::platform::ShellOpenCode(exited(-1)), 31);  // killed
  // Nothing is set here, neither an exit nor a start error. A program that outlasts the wait
  // counts as an opened address.
  ProcessRunner::Outcome running;            // still running after the wait
  EXPECT_EQ(tavro::platform::ShellOpenCode(running), 42);
  // With a start error the result is the one StartErrorCode gives for it: ENOENT becomes 2.
  ProcessRunner::Outcome missing;
  missing.startError = ENOENT;
  EXPECT_EQ(tavro::platform::ShellOpenCode(missing), 2);
}

namespace {

// Answers by program name; records every call.
struct ScriptedRunner : ProcessRunner {
  // Keyed by argv[0]. A program without an answer behaves as if it were not installed, so a test
  // lists only those that should exist.
  std::map<std::string, Outcome> answers;
  // What Start returns: 0 for a started program, otherwise an errno value.
  int startResult = 0;
  // Kept apart so that a test can tell the xdg programs that were run from the browser that was
  // started.
  std::vector<Argv> runs, starts;
  // The wait and the output flag are ignored. The argument vector must not be empty, since its
  // first word is the key.
  Outcome Run(const Argv& argv, int, bool) override {
    runs.push_back(argv);
    auto it = answers.find(argv[0]);
    if (it != answers.end()) return it->second;
    Outcome o;
    o.startError = ENOENT;
    return o;
  }
  int Start(const Argv& argv) override {
    starts.push_back(argv);
    return startResult;
  }
};

ProcessRunner::Outcome Exit(int code, std::string out = {}) {
  ProcessRunner::Outcome o;
  o.exited = true;
  o.exitCode = code;
  o.output = std::move(out);
  return o;
}

struct Opening : ::testing::Test {
  ScriptedRunner runner;
  // The entry lies only in the second data folder, so finding it means going on past "/home".
  std::map<std::string, std::string> files{
      {"/data/applications/b.desktop", "[Desktop Entry]\nExec=/usr/bin/b --private \"%u\" -z\n"}};
  // The reader looks into the files at the time of each call, so a test may add entries after the
  // opener is built. The opener is declared last because it is built with the runner and reads the
  // files.
  LinkOpener opener{runner, {"/home", "/data"}, [this](const std::string& p) -> std::optional<std::string> {
                      auto it = files.find(p);
                      if (it == files.end()) return std::nullopt;
                      return it->second;
                    }};
};

}  // namespace

TEST_F(Opening, ShellOpenSucceeds) {
  runner.answers["xdg-open"] = Exit(0);
  EXPECT_EQ(opener.Open("http://a"), 42);
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(runner.runs[0], (Argv{"xdg-open", "http://a"}));
  // Success ends the matter: the single run above shows that no query for a browser was made
  // either.
  EXPECT_TRUE(runner.starts.empty());
}

// Exit status 3 leads to the fallback. The line break after the printed id is trimmed, the entry's
// Exec is cut at its quoted "%u", which drops "-z", and the encoded address becomes the last
// argument.
TEST_F(Opening, FallbackStartsTheRegisteredBrowser) {
  runner.answers["xdg-open"] = Exit(3);
  runner.answers["xdg-settings"] = Exit(0, "b.desktop\n");
  EXPECT_EQ(opener.Open("http://a/\"q\""), 42);
  ASSERT_EQ(runner.starts.size(), 1u);
  EXPECT_EQ(runner.starts[0], (Argv{"/usr/bin/b", "--private", "http://a/%22q%22"}));
  EXPECT_EQ(runner.runs[1], (Argv{"xdg-settings", "get", "default-web-browser"}));
}

TEST_F(Opening, FallbackAsksTheMimeDatabaseWhenSettingsFail) {
  runner.answers["xdg-open"] = Exit(4);
  runner.answers["xdg-settings"] = Exit(1);
  runner.answers["xdg-mime"] = Exit(0, "b.desktop\n");
  EXPECT_EQ(opener.Open("http://a"), 42);
  EXPECT_EQ(runner.runs.back(), (Argv{"xdg-mime", "query", "default", "x-scheme-handler/http"}));
  ASSERT_EQ(runner.starts.size(), 1u);
}

// Answers and files pile up from step to step. The xdg-mime query has no answer throughout, so
// when xdg-settings leads nowhere the code of xdg-open, 31, is what remains.
TEST_F(Opening, FallbackFailuresReportTheShellsCode) {
  runner.answers["xdg-open"] = Exit(3);  // 31
  EXPECT_EQ(opener.Open("http://a"), 31);  // no browser registered
  runner.answers["xdg-settings"] = Exit(0, "missing.desktop");
  EXPECT_EQ(opener.Open("http://a"), 31);  // no entry
  runner.answers["xdg-settings"] = Exit(0, "../../etc/evil.desktop");
  // The file is put at the very path this id would lead to, so the refusal must come from the id
  // and not from a missing entry.
  files["/data/applications/../../etc/evil.desktop"] = "[Desktop Entry]\nExec=evil\n";
  EXPECT_EQ(opener.Open("http://a"), 31);  // only plain ids
  files["/data/applications/e.desktop"] = "[Desktop Entry]\nName=no command\n";
  runner.answers["xdg-settings"] = Exit(0, "e.desktop");
  EXPECT_EQ(opener.Open("http://a"), 31);
  EXPECT_TRUE(runner.starts.empty());
  // A failed start is the start's own code.
  runner.answers["xdg-settings"] = Exit(0, "b.desktop");
  // Now the browser is found and its start fails, so 5 for EACCES replaces the 31.
  runner.startResult = EACCES;
  EXPECT_EQ(opener.Open("http://a"), 5);
}

TEST_F(Opening, MissingOpenerProgram) {
  // Neither xdg-open nor the queries exist: the shell's "file not found".
  EXPECT_EQ(opener.Open("http://a"), 2);
}

