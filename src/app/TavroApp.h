// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CTavroApp: start-up and the single-instance rule, the profile, the main
// frame and view, the About command.
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>

namespace tavro::platform {
class InstanceLock;
class PrivateFolder;
}
namespace tavro::frame::wx {
class CMainFrame;
}
namespace tavro::view::wx {
class CTavroView;
}

namespace tavro::app {

using view::wx::CTavroView;

// Milliseconds from the program's start (its static initialisation) to the
// main window's first paint; -1 until it has painted.
long long FirstPaintMillis();
void NoteFirstPaint();
class Profile;
class Automation;

class CTavroApp : public wxApp {
 public:
  CTavroApp();
  ~CTavroApp() override;

  // Reads the command line before the toolkit starts (see the .cpp).
  bool Initialize(int& argc, wxChar** argv) override;
  bool OnInit() override;
  int OnExit() override;

  // True when no other copy is running (the guard is kept for the whole run).
  bool EnsureSingleInstance();
  void OnAbout();

 private:
  bool ParseArguments(const std::vector<std::string>& args, std::string& error);

  std::string m_simulate;
  std::string m_dumpPath;

  std::unique_ptr<platform::InstanceLock> m_instance;
  std::unique_ptr<Profile> m_profile;
  std::unique_ptr<platform::PrivateFolder> m_automationFolder;  // until OnInit hands it on
  std::unique_ptr<Automation> m_automation;
  frame::wx::CMainFrame* m_frame = nullptr;
  CTavroView* m_view = nullptr;
};

}  // namespace tavro::app
