// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CTavroView: the main view, template 101 — the hex editor, the etched line,
// the welcome link, and the embossed "Tavro". It is the command target of
// the program; the rules live in view::ViewController, this class is the
// glue that gives them the windows (view::ViewShell).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/font.h>
#include <wx/panel.h>
#include <wx/statline.h>

#include "controls/LinkLabel.h"
#include "hexedit/HexEditor.h"
#include "platform/wx/WxControlHost.h"
#include "platform/wx/UiWake.h"
#include "view/FormLayout.h"
#include "view/ViewController.h"
#include "view/ViewSettings.h"

namespace tavro::frame::wx {
class CMainFrame;
}

namespace tavro::view::wx {

class CChecksumDialog;
class CInspectorWindow;

// What the application lends the view beyond its settings: a note of the
// first paint (start-up timing) and, for the test channel, answers to file
// dialogs given in place of the user. Either may be empty.
struct ViewHooks {
  std::function<void()> firstPaint;
  // A value: the dialog is not shown and this is its answer (nullopt: cancel).
  std::function<std::optional<std::optional<std::string>>()> scriptedDialogAnswer;
};

class CTavroView : public wxPanel, public view::ViewShell {
 public:
  CTavroView(frame::wx::CMainFrame* frame, ViewSettings& settings, ViewHooks hooks = {});
  ~CTavroView() override;

  // The initial update's six steps (again on Ctrl+N through the controller).
  void OnInitialUpdate();
  // The view's commands by program number; false when not one of them.
  bool OnCommand(int command);
  // Closing: stop and join a running worker.
  void Shutdown();

  view::ViewController& Controller() { return *m_controller; }
  hexedit::CHexEditor& HexEditor() { return m_wndHexEditor; }
  controls::CLinkLabel& Link() { return m_wndLink; }
  platform::wx::WxControlHost* HexHost() const { return m_hexHost; }
  // The data inspector, once it was first asked for; else null.
  CInspectorWindow* Inspector() const { return m_inspector; }
  // The checksums dialog while it is open; else null.
  CChecksumDialog* OpenChecksums() const { return m_checksums; }

  // ---- view::ViewShell -------------------------------------------------------
  void PrepareInitialUpdate() override;
  void OnOpStatus(const ops::OpStatus& status) override;
  void Tone(unsigned hz, unsigned ms) override;
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  int GetChipSelection() override;
  void SetChipSelection(int index) override;
  image::ByteImage& Image() override { return m_image; }
  void ShowDifference(std::uint32_t offset) override;
  void EnableDeviceCommands(bool enable) override;
  void SetBusy(bool busy) override;
  void EnableHistory(bool undo, bool redo) override;
  std::optional<std::string> AskOpenPath() override;
  std::optional<std::string> AskSavePath() override;
  void SetTitle(const std::string& title) override;
  void RecentFilesChanged(const std::vector<std::string>& paths) override;
  int CaretOffset() override;
  int SelectionStart() override;
  void SelectBytes(int start, int end) override;
  void ShowNote(const std::string& text) override;
  std::optional<int> AskGoTo(int length) override;
  std::optional<FindQuery> AskFind(const FindQuery& last) override;

 private:
  void DoDataExchange();
  void CreateViewFont(const std::string& face, int height, int weight, bool italic, bool underline);
  void OnPaint(wxPaintEvent& e);
  void OnSize(wxSizeEvent& e);
  void LayoutChildren();
  // The form's places in the window's pixels; linkText as LayoutForm takes it.
  view::FormLayout Layout96(platform::Size linkText) const;
  void ShowChecksums();
  void ToggleInspector();

  frame::wx::CMainFrame* m_frame;
  ViewSettings& m_settings;
  ViewHooks m_hooks;
  controls::CLinkLabel m_wndLink;
  // The image, before the editor that shows it, so it outlives the editor.
  image::ByteImage m_image;
  hexedit::CHexEditor m_wndHexEditor{m_image};
  wxFont m_fontView;
  platform::wx::WxControlHost* m_linkHost = nullptr;
  platform::wx::WxControlHost* m_hexHost = nullptr;
  wxStaticLine* m_line = nullptr;
  bool m_bound = false;
  int m_baseX = 6, m_baseY = 12;
  std::unique_ptr<platform::wx::UiWake> m_wake;
  std::unique_ptr<view::ViewController> m_controller;
  CInspectorWindow* m_inspector = nullptr;
  CChecksumDialog* m_checksums = nullptr;
};

}  // namespace tavro::view::wx
