// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules of the main view, toolkit-free: the device commands wired to the
// operations (with their confirmation boxes), the chip list, the initial
// update, Ctrl+N, the dump files and the recent files, and what is refused
// while a worker runs. The desktop's CTavroView is glue that forwards its
// commands here and implements ViewShell; tests drive this class directly.
//
// Threads: everything runs on the user-interface thread (the thread that
// constructs it) except the OpsHost calls that the operations make from a
// worker, which ops::UiBridge carries over to it. The wake hook (given to
// the constructor) must schedule Dispatcher().Pump() on the user-interface
// thread; it is called from any thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "device/ChipTable.h"
#include "image/ByteImage.h"
#include "ops/Operations.h"
#include "ops/StatusDispatcher.h"
#include "ops/UiBridge.h"
#include "ops/WorkerRunner.h"
#include "view/EditorInput.h"
#include "view/RecentFiles.h"

namespace tavro::view {

// What the view needs from its windows. User-interface thread, except Tone.
class ViewShell {
 public:
  virtual ~ViewShell() = default;
  // The view's own part of the initial update, before the image and the
  // identification: binding its controls and applying the link's settings.
  virtual void PrepareInitialUpdate() = 0;
  // The frame's status handler (the status bar's panes, progress, beeps).
  virtual void OnOpStatus(const ops::OpStatus& status) = 0;
  // Blocks for ms; any thread.
  virtual void Tone(unsigned hz, unsigned ms) = 0;
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
  virtual int GetChipSelection() = 0;
  virtual void SetChipSelection(int index) = 0;
  // The image the view works on, shown and edited by the hex editor, which
  // follows every change made to it (a new image resets the editor's view).
  virtual image::ByteImage& Image() = 0;
  // Read, write, verify on the menu and the whole toolbar.
  virtual void EnableDeviceCommands(bool enable) = 0;
  // While busy: the commands of BusyRefusedCommandIds greyed and the hex
  // editor read-only.
  virtual void SetBusy(bool busy) = 0;
  // The Edit menu's Undo and Redo, live only when there is a step to take
  // back or replay and no operation runs.
  virtual void EnableHistory(bool undo, bool redo) = 0;
  // File dialogs; nullopt when cancelled.
  virtual std::optional<std::string> AskOpenPath() = 0;
  virtual std::optional<std::string> AskSavePath() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // The list changed: show it in the File menu and keep it in the profile.
  virtual void RecentFilesChanged(const std::vector<std::string>& paths) = 0;
  // A compare found the chip different at offset: the hex editor's caret
  // goes to that byte, scrolled into view (also go to, and F8).
  virtual void ShowDifference(std::uint32_t offset) = 0;
  // ---- the editor's commands ---------------------------------------------------
  virtual int CaretOffset() = 0;
  // The selection's lower end, or -1 without one.
  virtual int SelectionStart() = 0;
  // Selects [start, end) with the caret on start, scrolled into view.
  virtual void SelectBytes(int start, int end) = 0;
  // A note in the status pane (a wrap, a count, not found).
  virtual void ShowNote(const std::string& text) = 0;
  // The go-to and find dialogs (which check what was typed with ParseGoTo
  // and ParseFind before they close); nullopt when cancelled.
  virtual std::optional<int> AskGoTo(int length) = 0;
  virtual std::optional<FindQuery> AskFind(const FindQuery& last) = 0;
};

class ViewController : public ops::UiBridge {
 public:
  ViewController(ViewShell& shell, std::function<void()> wake);
  ~ViewController() override;

  RecentFileList& Recent() { return m_recent; }
  void SetRecentFiles(const std::vector<std::string>& paths);

  // True from a worker's start until its re-enabling has been handled.
  bool IsBusy() const { return m_workerActive; }
  // Wall time of the last operation, from its worker's start to its
  // re-enabling handled here (microseconds; 0 before the first).
  long long LastOperationMicros() const { return m_lastOpMicros; }

  // ---- the view's handlers -----------------------------------------------
  // The initial update: the view's part, then a fresh image for the chip
  // type and identification.
  void OnInitialUpdate();
  // Ctrl+N: title back to the untitled form, then the whole initial update
  // again (the link's settings applied anew, a fresh image, identification).
  void OnFileNew();
  void OnReadEeprom();
  void OnWriteEeprom();
  void OnVerifyEeprom();
  void OnEraseEeprom();
  // The write's question, then the write and its read-back in one run; a
  // difference puts the caret on its address and says what was read back.
  void OnWriteVerifyEeprom();
  // Reads the chip and says whether every byte is 0xFF (and where not, how
  // many and the first); the image stays.
  void OnBlankCheck();
  void OnAutoSelect();
  void OnSelEndOkChipList();
  void OnOpenDump();
  void OnSaveDump();
  // Ctrl+S saves like the save command.
  void OnFileSave() { OnSaveDump(); }
  void OnOpenRecent(int command);
  void LoadDumpFile(std::string path);
  // The Edit menu: undo and redo of the image's steps, go to, find (F3,
  // Shift+F3), the next or previous range that differed at the last verify
  // (F8, Shift+F8). Nothing while a worker runs.
  void OnUndo();
  void OnRedo();
  void OnGoTo();
  void OnFind();
  void OnFindNext(bool forward);
  void OnNextDifference(bool forward);
  // Dispatches one of the view's command numbers; false when it is not one.
  bool OnCommand(int command);

  // Before an edited image goes (a new image, a load, a read, a chip type,
  // closing): asks whether to save it. True when it may go (saved, or not
  // to be saved, or not edited); false to leave everything as it was.
  bool MayDropImage();
  // Closing the window: MayDropImage, also while a worker runs.
  bool QueryClose();

  // Closing: releases every waiting sender, stops the worker at its next
  // block and joins it. Nothing reaches the shell afterwards.
  void Shutdown();

  // ---- OpsHost (the rest is ops::UiBridge's) ---------------------------------
  void Tone(unsigned hz, unsigned ms) override;
  int GetChipSelection() override;
  void SetChipSelection(int index) override;
  void SetChipType(ops::ChipType type) override;
  std::vector<std::uint8_t> CopyImage(std::size_t count) override;

 protected:
  // Tests replace the runner (to fail the thread start).
  explicit ViewController(ViewShell& shell, std::function<void()> wake,
                          std::unique_ptr<ops::WorkerRunner> runner);

 private:
  // ---- ops::UiBridge ---------------------------------------------------------
  void HandleStatus(const ops::OpStatus& status) override;
  void HandleDeviceCommands(bool enable, bool fromWorker) override;
  void HandleImage(std::vector<std::uint8_t> bytes) override;

  void StartOperation(ops::OpKind kind);
  // After a worker's end, on this thread: what its report shows beyond the
  // status bar (the caret on a difference, the boxes of the new tools).
  void ShowReport(ops::OpKind kind, const ops::WorkerReport& report);
  bool ConfirmWrite();
  void ShowRefusal(const ops::CheckResult& check);
  int DeviceBox(std::string_view text, unsigned style);
  int DeviceBox(const std::string& shown, unsigned style);
  int AppBox(const std::string& text, unsigned style);
  void AddRecent(const std::string& path);
  // The save command's work; true when the image was written.
  bool SaveDump(bool evenWhileBusy = false);
  // The title for the current file, "*" in front while the image is edited.
  void SetTitleFor(std::optional<std::string> path);
  void ShowTitle();
  void ShowHistory();
  void OnImageChange(const image::ByteImage::Change& change);
  // "N 字节不同,共 M 处" after verdict (a verify's "失败: ").
  void ShowDifferenceSummary(const std::string& verdict = {});

  ViewShell& m_shell;
  std::unique_ptr<ops::WorkerRunner> m_runner;
  RecentFileList m_recent;
  image::ByteImage::ListenerId m_imageListener = 0;
  std::optional<std::string> m_titlePath;
  bool m_titleModified = false;
  bool m_started = false;  // the first initial update is behind
  // What the shell was last told of Undo and Redo (told again on a change).
  std::optional<std::pair<bool, bool>> m_historyShown;
  FindQuery m_findQuery;
  std::optional<image::Pattern> m_findPattern;
  bool m_workerActive = false;
  bool m_shutDown = false;
  std::chrono::steady_clock::time_point m_opStart{};
  long long m_lastOpMicros = 0;
};

}  // namespace tavro::view
