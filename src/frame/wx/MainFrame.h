// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CMainFrame: the fixed 367 x 460 main window with menu 128, accelerator
// table 128, toolbar 128 holding the chip list and the auto-select button,
// and the three-pane status bar. It handles its creation, the status
// channel (OnOpStatus) and "在线支持"; every other command goes to the view
// (CTavroView) or the application.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/odcombo.h>
#include <wx/toolbar.h>

#include "frame/FocusRing.h"
#include "frame/OpStatusHandler.h"
#include "frame/PaneStatusBar.h"
#include "platform/TonePlayer.h"
#include "platform/wx/WxControlHost.h"

namespace tavro::frame::wx {

class CMainFrame : public wxFrame {
 public:
  // Command handler of the view (and the application): returns true when
  // it took the program command number.
  using CommandRoute = std::function<bool(int command)>;

  CMainFrame();
  ~CMainFrame() override;

  // The client area's one child (the view), laid out above the status bar.
  void SetView(wxWindow* view);
  void SetCommandRoute(CommandRoute route) { m_route = std::move(route); }
  // Runs before the windows go when the frame is closed (stops a worker).
  void SetCloseHook(std::function<void()> hook) { m_closeHook = std::move(hook); }
  // Asked before a close that may be refused; false keeps the window.
  void SetCloseQuery(std::function<bool()> query) { m_closeQuery = std::move(query); }
  // A note in the status pane until the next status.
  void ShowNote(const std::string& text);

  // The status channel's handler (kind, value); always 0.
  long OnOpStatus(const ops::OpStatus& status);

  // Read, write, verify on the menu, and the whole toolbar (chip list and
  // auto-select included).
  void EnableDeviceCommands(bool enable);
  // Greys or enables the commands refused while a worker runs.
  void SetBusyCommands(bool busy);
  // One menu item greyed or made live (and its toolbar button, if any).
  void EnableCommand(int command, bool enable);
  bool IsCommandEnabled(int command) const;

  int GetChipSelection() const;
  void SetChipSelection(int index);
  // Shows the recent-file entries in place of the placeholder.
  void SetRecentFiles(const std::vector<std::string>& paths);
  // A program command as the menu would deliver it.
  void ExecuteCommand(int command);

  wxToolBar* ToolBar() const { return m_wndToolBar; }
  wxOwnerDrawnComboBox* ChipList() const { return m_wndChipList; }
  wxButton* AutoSelectButton() const { return m_wndAutoSelect; }
  CPaneStatusBar& StatusBar() { return m_wndStatusBar; }
  platform::wx::WxControlHost* StatusBarWindow() const { return m_statusHost; }

  // The view's two controls that F6 reaches besides the toolbar's.
  void SetFocusWindows(wxWindow* editor, wxWindow* link);
  // Which of the four controls has the keyboard focus now.
  FocusSlot FocusedSlot() const;
  // F6 (forward) and Shift+F6.
  void CycleFocus(bool forward);

  // Any thread: a beep, queued behind the status bar's on the one tone
  // thread, so the caller does not wait for its length.
  void PlayTone(unsigned hz, unsigned ms);
  // The tones are held from the window's making until its first paint is
  // on the screen (the identification's tone must not hold that paint
  // back): they sound now, or after afterMs at the latest (a window that is
  // not painted, e.g. started hidden).
  void ReleaseTones(int afterMs = 0);

  // The support page (a setting).
  void SetSupportPage(std::string url) { m_supportPage = std::move(url); }
  void OnOnlineSupport();

  // False when a part of the window could not be made.
  bool Created() const { return m_created; }

  static constexpr int kWidth = 367;
  static constexpr int kHeight = 460;
  static constexpr int kStatusBarHeight = 22;

 private:
  bool OnCreate();
  void CreateMenu();
  void CreateAccelerators();
  bool CreateToolBar128();
  bool CreatePaneBar();
  void OnMenu(wxCommandEvent& e);
  void OnMenuOpen(wxMenuEvent& e);
  void OnClose(wxCloseEvent& e);
  // Ends every modal dialog; true while an event loop other than the main
  // one runs (a close must wait for it to return).
  bool EndModalLoops();
  void LayoutClient();
  void RedrawToolBar();
  wxWindow* SlotWindow(FocusSlot slot) const;
  bool CanFocus(FocusSlot slot) const;
  void FocusSlotWindow(FocusSlot slot);

  CommandRoute m_route;
  std::function<void()> m_closeHook;
  std::function<bool()> m_closeQuery;
  bool m_noteShown = false;
  wxToolBar* m_wndToolBar = nullptr;
  wxOwnerDrawnComboBox* m_wndChipList = nullptr;
  wxButton* m_wndAutoSelect = nullptr;
  wxFont m_fontButton;
  CPaneStatusBar m_wndStatusBar;
  platform::wx::WxControlHost* m_statusHost = nullptr;
  std::unique_ptr<platform::TonePlayer> m_tones;  // before m_status: outlives it
  std::unique_ptr<OpStatusHandler> m_status;
  wxWindow* m_view = nullptr;
  wxWindow* m_focusEditor = nullptr;
  wxWindow* m_focusLink = nullptr;
  FocusKeeper m_focusKeeper;
  wxMenu* m_fileMenu = nullptr;
  wxMenu* m_exitMenu = nullptr;  // the bar's "退出(&X)" command item
  std::vector<wxMenuItem*> m_recentItems;
  std::string m_supportPage;
  wxTimer m_closeRetry;  // a close waiting for a modal loop to return
  wxTimer m_toneRelease;
  bool m_closing = false;
  bool m_created = false;
};

}  // namespace tavro::frame::wx
