// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A control channel for the integration tests, off unless TAVRO_AUTOMATION
// names a folder. The program polls <folder>/in (written whole, then renamed
// into place by the test), runs its lines as a user's actions would run, and
// answers "state" requests by writing <folder>/state the same way.
//
//   cmd N          the program command N, as its menu item or key gives it
//   chip N         the chip list set to N, then its selection handler
//   dialog PATH    the next file dialog ends with PATH ("dialog -": cancelled)
//   answer N       the message box showing ends with N (1 OK, 6 Yes, 7 No)
//   caret N A      the hex editor's caret to offset N in area A (a click)
//   char C         the hex editor gets the character code C (typing)
//   about / endmodal   opens the About box / ends the modal dialog showing
//   close          closes the main window
//   state          writes the state: title, chip, image, commands, panes ...
//                  ending with "end=SEQ" (SEQ as in its first line, "seq=")
//
// A line that is not one of these (an unknown word, a number that is none or
// does not fit) is reported on stderr and skipped; the state counts them
// ("ignored="). Nothing here reads anything but that folder, which must be
// the user's alone (platform::PrivateFolder; the program refuses to start
// otherwise), and the state is written for the user alone.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/timer.h>

namespace tavro::platform {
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

class Automation : public wxTimer {
 public:
  // Runs from the start (a box shown before the window exists can be
  // answered); the windows are given once they exist.
  explicit Automation(std::unique_ptr<platform::PrivateFolder> folder);
  void SetWindows(frame::wx::CMainFrame* frame, CTavroView* view, std::function<void()> about);
  ~Automation() override;
  void Stop() {
    wxTimer::Stop();
    m_runner.Stop();
    m_stopped = true;
  }

  void Notify() override;

 private:
  // Runs the lines taken, in order; a nested call (from a modal loop a line
  // opened) goes on with the later ones.
  class Runner : public wxTimer {
   public:
    explicit Runner(Automation* owner) : m_owner(owner) {}
    void Notify() override { m_owner->RunPending(); }

   private:
    Automation* m_owner;
  };
  void RunPending();
  // Runs one line; what is wrong with it when it is not run.
  std::string Run(const std::string& line);
  void WriteState();

  std::unique_ptr<platform::PrivateFolder> m_folder;
  int m_ignored = 0;
  frame::wx::CMainFrame* m_frame = nullptr;
  CTavroView* m_view = nullptr;
  std::function<void()> m_about;
  std::vector<std::string> m_boxes;  // "caption|text" of every box shown
  std::vector<std::string> m_boxDetails;  // "style|owner title" of every box shown
  bool m_stopped = false;
  int m_sequence = 0;
  std::deque<std::string> m_pending;
  Runner m_runner;
};

// The answer the next file dialog gives instead of showing (automation).
std::optional<std::optional<std::string>> TakeScriptedDialogAnswer();

}  // namespace tavro::app
