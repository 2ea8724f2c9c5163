// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LinkOpener.h"

// The system's program starts and OpenAddress: LinkOpenerXdg.cpp (xdg-open,
// posix_spawn), LinkOpenerWin.cpp (the shell, the class root).

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tavro::platform {

namespace {

bool IsSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool IsPlaceholderLetter(char c) { return c == '1' || c == 'u' || c == 'U' || c == 'f' || c == 'F'; }

// Position of the first placeholder ("%1", "%u", "%U", "%f", "%F"), quoted
// or bare as asked; "%%" is an escaped percent, not a placeholder.
std::string_view::size_type FindPlaceholder(std::string_view s, bool quoted) {
  // The bound is written i + 1 < size because size - 1 would wrap around for an empty string.
  for (std::string_view::size_type i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (s[i + 1] == '%') {
      // Skips the second percent too, so in "%%1" the pair is consumed and the 1 is read as plain
      // text.
      ++i;
      continue;
    }
    if (!IsPlaceholderLetter(s[i + 1])) continue;
    if (!quoted) return i;
    // Reports the opening quote rather than the percent, so a cut here leaves no unbalanced quote
    // behind.
    if (i > 0 && s[i - 1] == '"' && i + 2 < s.size() && s[i + 2] == '"') return i - 1;
  }
  return std::string_view::npos;
}

std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::string AddressForOpening(std::string_view address) {
  std::string_view::size_type i = 0;
  if (!address.empty() && std::isalpha(static_cast<unsigned char>(address[0]))) {
    while (i < address.size() && IsSchemeChar(address[i])) ++i;
    if (i < address.size() && address[i] == ':') {
      std::string scheme(address.substr(0, i));
      std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      // "host:port/..." is no scheme; "scheme://" and the few schemes
      // without slashes are.
      if (address.substr(i + 1, 2) == "//" || scheme == "mailto" || scheme == "news" ||
          scheme == "tel" || scheme == "urn")
        return std::string(address);
    }
  }
  return "http://" + std::string(address);
}

std::string CutAtPlaceholder(std::string_view commandTemplate) {
  // The quoted form is searched through the whole template before a bare one is considered.
  // Everything from the placeholder on is dropped, including later arguments: "app -url "%1" -x"
  // keeps only "app -url ". Callers add the address themselves at the end.
  auto at = FindPlaceholder(commandTemplate, true);
  if (at == std::string_view::npos) at = FindPlaceholder(commandTemplate, false);
  if (at == std::string_view::npos) return std::string(commandTemplate);
  return std::string(commandTemplate.substr(0, at));
}

std::string EncodeAddressArgument(std::string_view address) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(address.size());
  for (char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    // A quote would end the quoted argument on a Windows command line, and control characters
    // could break it up. They become percent escapes, so a quote turns into %22; all other bytes,
    // existing escapes included, pass unchanged.
    if (c == '"' || c < 32) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

// Works in two passes: the first splits at blanks and resolves quotes and backslashes, the second
// handles percent signs in the finished words.
std::vector<std::string> SplitExecWords(std::string_view exec) {
  std::vector<std::string> words;
  std::string word;
  // inWord is kept apart from word being empty, so that a quoted empty string "" still counts as
  // an argument.
  bool inWord = false, quoted = false;
  for (std::string_view::size_type i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        // Only the quoting ends here, not the word: "a b"c gives the single word a bc.
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size()) {
        // Inside quotes a backslash makes the next character literal, so an escaped quote does not
        // close the string. Outside quotes it is an ordinary character.
        word += exec[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '"') {
      quoted = inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);  // an unclosed quote ends with the line

  std::vector<std::string> out;
  for (std::string& w : words) {
    // A lone field code (%i, %c, %k and the deprecated ones) stands for
    // nothing here; "%%" is a literal percent.
    if (w.size() == 2 && w[0] == '%' && w[1] != '%') continue;
    std::string literal;
    for (std::string::size_type i = 0; i < w.size(); ++i) {
      literal += w[i];
      // Steps over the second percent of a pair, so "100%%" becomes "100%". A single percent stays
      // as it is.
      if (w[i] == '%' && i + 1 < w.size() && w[i + 1] == '%') ++i;
    }
    out.push_back(std::move(literal));
  }
  return out;
}

std::vector<std::string> BuildBrowserArgv(std::string_view exec, std::string_view address) {
  // "firefox %u" is cut to "firefox ", split into one word, and then gets the address as its
  // second. The address is added after splitting, so blanks in it cannot make further arguments.
  std::vector<std::string> argv = SplitExecWords(CutAtPlaceholder(exec));
  // Without a program word the address would itself become the program, so the list stays empty
  // and FallbackOpen gives up on it.
  if (argv.empty()) return argv;
  argv.push_back(EncodeAddressArgument(address));
  return argv;
}

std::string BuildWindowsCommandLine(std::string_view commandTemplate, std::string_view address) {
  return CutAtPlaceholder(commandTemplate) + " \"" + EncodeAddressArgument(address) + "\"";
}

std::optional<std::string> ExecOfDesktopEntry(std::string_view contents) {
  bool inEntry = false;
  std::istringstream in{std::string(contents)};
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      // Other groups, such as those for desktop actions, can have Exec keys of their own; only the
      // main group counts.
      inEntry = t == "[Desktop Entry]";
      continue;
    }
    if (!inEntry) continue;
    // Splits at the first equals sign, so later ones remain part of the command.
    const auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    if (Trim(t.substr(0, eq)) == "Exec") {
      std::string value = Trim(t.substr(eq + 1));
      // The first Exec key decides: an empty one ends the search instead of letting a later one
      // apply.
      if (value.empty()) return std::nullopt;
      return value;
    }
  }
  return std::nullopt;
}

std::vector<std::string> DesktopEntryCandidates(std::string_view desktopId,
                                                const std::vector<std::string>& dataDirs) {
  std::vector<std::string> names{std::string(desktopId)};
  std::string nested(desktopId);
  // A dash in a desktop id may stand for a subfolder. The dashes are replaced from the left, one
  // more each time: "a-b-c.desktop" also gives "a/b-c.desktop" and "a/b/c.desktop".
  for (auto pos = nested.find('-'); pos != std::string::npos; pos = nested.find('-', pos + 1)) {
    nested[pos] = '/';
    names.push_back(nested);
  }
  std::vector<std::string> paths;
  // Folders form the outer loop, so every spelling in an earlier folder comes before any in a
  // later one.
  for (const std::string& dir : dataDirs)
    for (const std::string& name : names) paths.push_back(dir + "/applications/" + name);
  return paths;
}

std::vector<std::string> XdgDataDirs() {
  std::vector<std::string> dirs;
  const char* home = std::getenv("XDG_DATA_HOME");
  // The user's own folder is added first so that its entries win over the system-wide ones. An
  // empty variable counts as unset.
  if (home && *home) {
    dirs.emplace_back(home);
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    dirs.push_back(std::string(h) + "/.local/share");
  }
  const char* list = std::getenv("XDG_DATA_DIRS");
  std::string all = list && *list ? list : "/usr/local/share:/usr/share";
  std::string::size_type start = 0;
  // After the last item end equals the size and start moves one past it, which ends the loop.
  // Empty items are skipped: "/a::/b" gives two folders.
  while (start <= all.size()) {
    const auto end = std::min(all.find(':', start), all.size());
    if (end > start) dirs.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

// How program starts map onto the result codes (the table of the link's
// error texts):
//   ENOENT                   -> 2  file not found (no such program)
//   ENOTDIR, ELOOP,
//   ENAMETOOLONG             -> 3  path not found
//   EACCES, EPERM            -> 5  access denied
//   ENOMEM, E2BIG            -> 8  out of memory
//   EAGAIN, EMFILE, ENFILE   -> 0  out of memory or resources
//   ENOEXEC, EINVAL          -> 11 invalid program file
//   ETXTBSY                  -> 26 sharing violation (file busy)
//   anything else            -> 2
int StartErrorCode(int error) {
  switch (error) {
    case 0: return kOpenSucceeded;
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return SE_ERR_PNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case E2BIG: return SE_ERR_OOM;
    case EAGAIN:
    case EMFILE:
    case ENFILE: return SE_ERR_OUT_OF_RESOURCES;
    case ENOEXEC:
    case EINVAL: return SE_ERR_BADFORMAT;
#ifdef ETXTBSY
    case ETXTBSY: return SE_ERR_SHARE;
#endif
    default: return SE_ERR_FNF;
  }
}

// xdg-open's outcome:
//   not started              -> as StartErrorCode
//   exit 0, or still running
//   after the wait (it runs
//   the browser itself)      -> success
//   exit 1 (bad arguments)   -> 27 association incomplete or invalid
//   exit 2 (no such file)    -> 2  file not found
//   exit 3 (a tool missing),
//   exit 4 (the open failed),
//   any other end            -> 31 no associated application
int ShellOpenCode(const ProcessRunner::Outcome& outcome) {
  // The order matters: exitCode means something only once the program has both started and ended.
  if (outcome.startError != 0) return StartErrorCode(outcome.startError);
  if (!outcome.exited) return kOpenSucceeded;
  switch (outcome.exitCode) {
    case 0: return kOpenSucceeded;
    case 1: return SE_ERR_ASSOCINCOMPLETE;
    case 2: return SE_ERR_FNF;
    // Also takes the -1 that the POSIX runner reports for a program ended by a signal.
    default: return SE_ERR_NOASSOC;
  }
}

LinkOpener::LinkOpener(ProcessRunner& runner, std::vector<std::string> dataDirs, ReadFile readFile)
    : m_runner(runner), m_dataDirs(std::move(dataDirs)), m_readFile(std::move(readFile)) {
  // An empty function selects the real file system; a caller can pass its own reader instead.
  if (!m_readFile) m_readFile = ReadWholeFile;
}

namespace {
// xdg-open hands over to the browser and ends within moments; one that runs
// the browser itself is taken as a success after this long.
constexpr int kOpenerWaitMs = 3000;
// Applies to each query separately, so DefaultBrowserId can take about twice this long when
// neither answers.
constexpr int kQueryWaitMs = 3000;
}  // namespace

int LinkOpener::ShellOpen(const std::string& address) {
  // The address is a single element of the argument list and no shell parses it, so characters
  // such as & or ; have no special effect.
  return ShellOpenCode(m_runner.Run({"xdg-open", address}, kOpenerWaitMs, false));
}

std::optional<std::string> LinkOpener::DefaultBrowserId() {
  // Asked in this order; the second query runs only if the first fails or its answer is rejected
  // below.
  const std::vector<std::vector<std::string>> queries{
      {"xdg-settings", "get", "default-web-browser"},
      {"xdg-mime", "query", "default", "x-scheme-handler/http"}};
  for (const auto& query : queries) {
    ProcessRunner::Outcome o = m_runner.Run(query, kQueryWaitMs, true);
    if (o.startError != 0 || !o.exited || o.exitCode != 0) continue;
    // Uses the first output line only. The length test below requires something in front of
    // ".desktop", which is itself eight characters long.
    std::string id = Trim(o.output.substr(0, o.output.find('\n')));
    // Only a plain desktop file id: never a path out of the data dirs.
    if (id.size() > 8 && id.ends_with(".desktop") && id.find('/') == std::string::npos &&
        id[0] != '.')
      return id;
  }
  return std::nullopt;
}

int LinkOpener::FallbackOpen(const std::string& address, int shellResult) {
  const std::optional<std::string> id = DefaultBrowserId();
  // Each dead end in this method returns xdg-open's own code, so the caller learns why the first
  // attempt failed. Only an actual attempt to start the browser replaces it.
  if (!id) return shellResult;
  std::optional<std::string> exec;
  for (const std::string& path : DesktopEntryCandidates(*id, m_dataDirs)) {
    if (std::optional<std::string> contents = m_readFile(path)) {
      exec = ExecOfDesktopEntry(*contents);
      break;  // the first entry found decides, as the desktop does
    }
  }
  if (!exec) return shellResult;
  const std::vector<std::string> argv = BuildBrowserArgv(*exec, address);
  if (argv.empty()) return shellResult;
  // Reports only whether the browser could be started; nothing waits for it or looks at its exit
  // code.
  return StartErrorCode(m_runner.Start(argv));
}

int LinkOpener::Open(const std::string& address) {
  const int shell = ShellOpen(address);
  if (shell > 32) return shell;
  return FallbackOpen(address, shell);
}

}  // namespace tavro::platform
