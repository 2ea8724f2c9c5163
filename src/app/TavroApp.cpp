// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TavroApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/log.h>

#include "app/AboutDialog.h"
#include "platform/wx/WxMessageBox.h"
#include "app/Automation.h"
#include "app/GtkStyle.h"
#include "app/Language.h"
#include "app/Profile.h"
#include "platform/PrivateFolder.h"
#include "view/wx/TavroView.h"
#include "device/AccessCheck.h"
#include "frame/wx/MainFrame.h"
#include "platform/Desktop.h"
#include "platform/InstanceLock.h"
#include "device/HidBackend.h"
#include "platform/wx/WxDesktop.h"
#include "platform/wx/WxDrawContext.h"
#include "platform/wx/WxText.h"
#include "res/Embedded.h"
#include "res/Resources.h"
#include "view/Commands.h"

namespace {
const auto g_processStart = std::chrono::steady_clock::now();
long long g_firstPaintMillis = -1;
// Before GTK starts: overlay scroll bars would hide and cover the editor's,
// and the OpenGL probe costs tens of megabytes. A user's own setting wins.
struct EarlyEnvironment {
  EarlyEnvironment() {
    ::setenv("GTK_OVERLAY_SCROLLING", "0", 0);
    ::setenv("GDK_GL", "disable", 0);
  }
} g_earlyEnvironment;
// The arguments as given (bytes), when main could keep them.
std::vector<std::string> g_rawArguments;

// The toolkit runs in the "C" locale, so Pango tags the texts with no
// language and a pan-CJK font (one file for Chinese, Japanese and Korean)
// shows its first, often Japanese, glyph shapes for the Chinese texts. When
// the texts are Chinese, the language goes to the font matcher (FC_LANG,
// which the fonts' own rules test) and to Pango (PANGO_LANGUAGE, for text
// it must assign a language itself), before either first reads it: both
// read it once, at the first font lookup, which comes with the first window.
void SetTextLanguage(const std::string& language) {
  if (!language.empty()) return;  // a translation: its texts need no CJK shapes
  ::setenv("FC_LANG", "zh-cn", 0);
  ::setenv("PANGO_LANGUAGE", "zh-cn", 0);
}
}  // namespace

#if defined(__WXMSW__)
wxIMPLEMENT_APP(tavro::app::CTavroApp);
#else
wxIMPLEMENT_APP_NO_MAIN(tavro::app::CTavroApp);

// wx converts the arguments through the C locale and drops one it cannot
// convert, which is any file name that is not ASCII (and may not be UTF-8
// at all). The program reads its arguments as the bytes they are and gives
// wx only the ASCII ones (its own options among them).
int main(int argc, char** argv) {
  std::vector<char*> forWx;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i > 0) g_rawArguments.push_back(a);
    if (i == 0 || std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      forWx.push_back(argv[i]);
  }
  int count = static_cast<int>(forWx.size());
  forWx.push_back(nullptr);
  return wxEntry(count, forWx.data());
}
#endif

namespace tavro::app {
namespace {
using platform::wx::FromWx;
using platform::wx::ToWx;

constexpr const char* kUsage =
    "usage: tavro [--simulate=SIM] [DUMP-FILE]\n"
    "       tavro --help | --version\n"
    "  --simulate=SIM  use the simulated programmer (also TAVRO_SIMULATE=SIM)\n"
    "  DUMP-FILE       a dump file to load at start\n";

constexpr int kExitUsage = 2;  // as tavro-cli's usage errors
constexpr int kTonesAtTheLatestMs = 1000;

[[noreturn]] void UsageError(const std::string& text) {
  std::fprintf(stderr, "tavro: %s (try 'tavro --help')\n", text.c_str());
  std::exit(kExitUsage);
}

}  // namespace

long long FirstPaintMillis() { return g_firstPaintMillis; }
void NoteFirstPaint() {
  if (g_firstPaintMillis < 0)
    g_firstPaintMillis = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - g_processStart)
                             .count();
}

CTavroApp::CTavroApp() = default;
CTavroApp::~CTavroApp() = default;

bool CTavroApp::ParseArguments(const std::vector<std::string>& args, std::string& error) {
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a.rfind("--simulate=", 0) == 0) {
      m_simulate = a.substr(11);
      if (m_simulate.empty()) {
        error = "--simulate needs a value";
        return false;
      }
    } else if (options && a == "--simulate") {
      if (i + 1 >= args.size()) {
        error = "--simulate needs a value";
        return false;
      }
      m_simulate = args[++i];
    } else if (options && (a == "--help" || a == "-h")) {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (options && a == "--version") {
      std::printf("tavro %s\n", TAVRO_VERSION);
      std::exit(0);
    } else if (options && a.size() > 1 && a[0] == '-') {
      error = "unknown option '" + a + "'";
      return false;
    } else if (m_dumpPath.empty()) {
      m_dumpPath = a;
    } else {
      error = "more than one dump file given";
      return false;
    }
  }
  return true;
}

bool CTavroApp::Initialize(int& argc_, wxChar** argv_) {
  // The command line and the programmer's backend are settled before the
  // toolkit starts: --help and --version need no display, and a wrong
  // option ends with one line and the usage status, not a toolkit failure.
  // main kept them as bytes; wx's copy lacks any it could not convert.
  std::vector<std::string> args = g_rawArguments;
  if (args.empty())
    for (int i = 1; i < argc_; ++i) args.push_back(wxString(argv_[i]).utf8_string());
  std::string error;
  if (!ParseArguments(args, error)) UsageError(error);
  if (!device::SelectHidBackend(m_simulate, error)) UsageError(error);
  // The test channel takes commands from its folder and writes the image
  // there: a folder another user could write in or put there is refused.
  if (const char* dir = std::getenv("TAVRO_AUTOMATION"); dir && *dir) {
    m_automationFolder = platform::PrivateFolder::Open(dir, error);
    if (!m_automationFolder) {
      std::fprintf(stderr, "tavro: TAVRO_AUTOMATION: %s: %s\n", dir, error.c_str());
      std::exit(kExitUsage);
    }
  }
  return wxApp::Initialize(argc_, argv_);
}

bool CTavroApp::EnsureSingleInstance() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  std::string dir = (runtime && *runtime && std::filesystem::is_directory(runtime, ec)) ? runtime
                                                                                       : m_profile->Folder();
  m_instance = std::make_unique<platform::InstanceLock>();
  using Lock = platform::InstanceLock;
  // A guard that cannot be made does not stop start-up.
  if (m_instance->Acquire(dir, "PreventSecondInstance") == Lock::Result::HeldElsewhere) {
    platform::wx::ShowMessageBox(nullptr, res::Tr(res::TEXT_ALREADY_RUNNING), std::string(res::TEXT_APP_NAME),
                   platform::box::Ok | platform::box::IconWarning);
    return false;
  }
  return true;
}

bool CTavroApp::OnInit() {
  // Nothing logged opens a box of its own; errors and failed toolkit
  // assertions go to stderr instead of a modal dialog.
  delete wxLog::SetActiveTarget(new wxLogStderr());
  wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                        const wxString& msg) {
    std::fprintf(stderr, "tavro: assertion %s failed in %s (%s:%d) %s\n", cond.utf8_str().data(),
                 func.utf8_str().data(), file.utf8_str().data(), line, msg.utf8_str().data());
  });
  SetAppName(ToWx(res::TEXT_APP_NAME));
  SetVendorName(ToWx(res::PROFILE_VENDOR));
  // Commands are enabled and greyed explicitly, never through update-UI
  // events; sparing the toolbar and menus that walk after every event keeps
  // each progress hand-off from a worker cheap.
  wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);

  // The window then shows no programmer; a user who started us from a
  // terminal learns why.
  for (const device::UnopenableProgrammer& p : device::FindUnopenableProgrammers())
    std::fprintf(stderr, "tavro: %s\n", AccessProblemLine(p).c_str());

  if (m_automationFolder) m_automation = std::make_unique<Automation>(std::move(m_automationFolder));
  m_profile = std::make_unique<Profile>();
  const std::string language = InstallLanguage(m_profile->Setting(res::SETTING_LANGUAGE));
  SetTextLanguage(language);
  if (!EnsureSingleInstance()) return false;

  ApplyCompactGtkStyle();
  for (const auto& r : res::EmbeddedResources()) platform::wx::RegisterBitmapResource(r.name, r.data, r.size);
  // An image with words in it may have a variant per language ("BM1.en"),
  // which then stands in for it.
  const std::string suffix = "." + language;
  for (const auto& r : res::EmbeddedResources()) {
    const std::string name = r.name;
    if (!language.empty() && name.size() > suffix.size() && name.ends_with(suffix))
      platform::wx::RegisterBitmapResource(name.substr(0, name.size() - suffix.size()), r.data, r.size);
  }
  platform::wx::WxDesktop& desktop = platform::wx::InstallWxDesktop();
  desktop.SetParentProvider([this]() -> wxWindow* { return m_frame; });

  m_frame = new frame::wx::CMainFrame();
  if (!m_frame->Created()) {  // a part of the window could not be made
    m_frame->Destroy();
    m_frame = nullptr;
    return false;
  }
  m_frame->SetSupportPage(m_profile->Setting(res::SETTING_SUPPORT_PAGE));
  // The tones (the identification's) sound once the first paint is done.
  auto firstPaint = [this, released = false]() mutable {
    NoteFirstPaint();
    if (released) return;
    released = true;
    CallAfter([this] {
      if (m_frame) m_frame->ReleaseTones();
    });
  };
  m_view = new CTavroView(m_frame, *m_profile, {firstPaint, &TakeScriptedDialogAnswer});
  m_frame->SetView(m_view);
  m_frame->SetCommandRoute([this](int command) {
    if (command == res::ID_APP_ABOUT) {
      OnAbout();
      return true;
    }
    return m_view && m_view->OnCommand(command);
  });
  m_frame->SetCloseHook([this] {
    if (m_automation) m_automation->Stop();
    if (m_view) m_view->Shutdown();
    // The windows go now: nothing may reach them through the app any more.
    m_view = nullptr;
    m_frame = nullptr;
  });
  m_frame->SetTitle(ToWx(view::MainTitle()));
  m_view->Controller().SetRecentFiles(m_profile->RecentFiles());
  SetTopWindow(m_frame);

  // The first image and the identification run before the window shows;
  // what they post is handled once the event loop runs.
  m_view->OnInitialUpdate();
  // A dump named on the command line is loaded as the open command would.
  if (!m_dumpPath.empty()) m_view->Controller().LoadDumpFile(m_dumpPath);

  m_frame->Show();
  m_frame->Update();
  m_frame->ReleaseTones(kTonesAtTheLatestMs);  // should the window not be painted
  // As a form view does: the first tab stop, the hex editor, has the focus.
  if (m_view->HexHost()) m_view->HexHost()->SetFocus();

  if (m_automation) m_automation->SetWindows(m_frame, m_view, [this] { OnAbout(); });
  return true;
}

int CTavroApp::OnExit() {
  m_automation.reset();
  m_profile.reset();
  m_instance.reset();
  return wxApp::OnExit();
}

void CTavroApp::OnAbout() {
  CAboutDialog dlg(m_frame, *m_profile);
  dlg.ShowModal();
}

}  // namespace tavro::app
