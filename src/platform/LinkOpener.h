// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a web address for the link control: first the desktop's opener,
// then the program registered for web pages. Result codes are those of the
// Windows shell's open and program start (above 32 is success), so the
// link's error texts apply on every platform.
//
// Programs are always started from an argument vector, never through a
// shell: an address can never add a command or an option.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::platform {

enum : int {
  SE_ERR_OUT_OF_RESOURCES = 0,
  SE_ERR_FNF = 2,
  SE_ERR_PNF = 3,
  SE_ERR_ACCESSDENIED = 5,
  SE_ERR_OOM = 8,
  SE_ERR_BADFORMAT = 11,
  SE_ERR_SHARE = 26,
  SE_ERR_ASSOCINCOMPLETE = 27,
  SE_ERR_DDETIMEOUT = 28,
  SE_ERR_DDEFAIL = 29,
  SE_ERR_DDEBUSY = 30,
  SE_ERR_NOASSOC = 31,
  SE_ERR_DLLNOTFOUND = 32,
};
// What a successful open returns here (any value above 32 means success).
inline constexpr int kOpenSucceeded = 42;
inline constexpr int SW_SHOW = 5;

// The address as it is opened: one without a scheme ("www.example.com", as
// the About box shows them) gets "http://", so it is not taken for a path.
std::string AddressForOpening(std::string_view address);

// The registered command template cut at its first quoted placeholder
// ("%1" or a desktop entry's "%u" in double quotes), else at its first bare
// one, dropping all that follows; unchanged when it has none.
std::string CutAtPlaceholder(std::string_view commandTemplate);

// Every double quote and every character below 32 percent-encoded.
std::string EncodeAddressArgument(std::string_view address);

// Splits a desktop entry's Exec value into words (double quotes group,
// backslash escapes inside them); lone field codes are dropped, "%%" is "%".
std::vector<std::string> SplitExecWords(std::string_view exec);

// The browser's argument vector: the template cut at its placeholder, split
// into words, then the encoded address as one last argument. Empty when the
// template names no program.
std::vector<std::string> BuildBrowserArgv(std::string_view exec, std::string_view address);

// The Exec value of a desktop entry's [Desktop Entry] group, or nullopt.
std::optional<std::string> ExecOfDesktopEntry(std::string_view contents);

// Where a desktop file id is looked for: <dir>/applications/<id> for each
// data dir, also with the id's dashes as subfolders ("kde4-a.desktop" is
// kde4/a.desktop).
std::vector<std::string> DesktopEntryCandidates(std::string_view desktopId,
                                                const std::vector<std::string>& dataDirs);

// The Windows fallback's command line: the class-root template cut at its
// placeholder, a space, and the encoded address in double quotes (which it
// cannot close, its own quotes being encoded).
std::string BuildWindowsCommandLine(std::string_view commandTemplate, std::string_view address);

// The XDG data dirs: $XDG_DATA_HOME (default ~/.local/share), then
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<std::string> XdgDataDirs();

// Starting programs. The system one uses posix_spawnp; tests script it.
class ProcessRunner {
 public:
  struct Outcome {
    int startError = 0;  // errno of a failed start, 0 when it started
    bool exited = false; // ended within the wait
    int exitCode = -1;   // exit status when exited normally, -1 on a signal
    std::string output;  // standard output, when captured
  };
  virtual ~ProcessRunner() = default;
  // Runs argv and waits at most timeoutMs for it to end; a program still
  // running then is left to run (and reaped when it ends).
  virtual Outcome Run(const std::vector<std::string>& argv, int timeoutMs, bool captureOutput) = 0;
  // Starts argv without waiting; returns the errno of a failed start, or 0.
  virtual int Start(const std::vector<std::string>& argv) = 0;
};
ProcessRunner& SystemProcessRunner();

// errno of a failed program start as the program-start result code.
int StartErrorCode(int error);
// The desktop opener's outcome as the shell's result code.
int ShellOpenCode(const ProcessRunner::Outcome& outcome);

class LinkOpener {
 public:
  using ReadFile = std::function<std::optional<std::string>(const std::string& path)>;
  LinkOpener(ProcessRunner& runner, std::vector<std::string> dataDirs, ReadFile readFile = nullptr);

  // The shell open, then the fallback when it fails; the address is used
  // as given (see AddressForOpening).
  int Open(const std::string& address);
  int ShellOpen(const std::string& address);
  // The registered browser; its own failures (none registered, no entry, no
  // command) give back shellResult.
  int FallbackOpen(const std::string& address, int shellResult);
  std::optional<std::string> DefaultBrowserId();

 private:
  ProcessRunner& m_runner;
  std::vector<std::string> m_dataDirs;
  ReadFile m_readFile;
};

// The platform's open: ShellExecute with the class-root fallback on
// Windows, xdg-open with the registered browser elsewhere. Adds the scheme.
int OpenAddress(const std::string& address, int showCmd);

}  // namespace tavro::platform
