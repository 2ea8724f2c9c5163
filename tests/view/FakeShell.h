// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A ViewShell that records what the view does to its windows and answers
// message boxes and file dialogs from scripts.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/ByteImage.h"
#include "platform/Desktop.h"
#include "view/ViewController.h"

namespace tavro::test {

struct ShownBox {
  std::string text, caption;
  unsigned style = 0;
};

// Calls from the view are appended to public vectors or overwrite a last-value field, and
// questions take the front of a public deque. A test fills the deques before the command and reads
// the records afterwards; an answer still queued shows that its dialog was not opened.
class FakeShell : public view::ViewShell {
 public:
  FakeShell() {
    image.AddListener([this](const image::ByteImage::Change& c) {
      // Byte edits arrive as other kinds of change and are not counted, so an unchanged count
      // means that no whole image was put in.
      if (c.kind == image::ByteImage::ChangeKind::Replaced) ++imageSets;
    });
  }
  void PrepareInitialUpdate() override { ++prepared; }
  void OnOpStatus(const ops::OpStatus& s) override { statuses.push_back({s.kind, s.Value()}); }
  void Tone(unsigned hz, unsigned ms) override {
    // Lets tones be appended from more than one thread; the other records have no lock.
    std::lock_guard lock(toneMutex);
    tones.push_back({int(hz), int(ms)});
  }
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    boxes.push_back({text, caption, style});
    // The low four bits of style choose the buttons, so icon bits must be masked off first.
    // Without a scripted answer a YesNo box says No, which keeps an unexpected write or erase from
    // starting. Any other style gets Ok, including the save question, so a test that reaches that
    // one should queue its answer.
    if (answers.empty()) return (style & 0x0F) == platform::box::YesNo ? platform::box::NoChosen : platform::box::OkChosen;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  int GetChipSelection() override { return selection; }
  void SetChipSelection(int index) override { selection = index; }
  image::ByteImage& Image() override { return image; }
  // The image's bytes, as the editor would show them.
  std::vector<std::uint8_t> Shown() const { return image.Copy(static_cast<std::size_t>(image.Length())); }
  void EnableDeviceCommands(bool enable) override { deviceEnabled = enable; }
  void SetBusy(bool b) override {
    busy = b;
    busyChanges.push_back(b);
  }
  void EnableHistory(bool u, bool r) override { history = {u, r}; }
  std::optional<std::string> AskOpenPath() override { return Next(openAnswers); }
  std::optional<std::string> AskSavePath() override { return Next(saveAnswers); }
  void SetTitle(const std::string& t) override { title = t; }
  void RecentFilesChanged(const std::vector<std::string>& paths) override { recent = paths; }
  // Moving to a difference also drops the selection, so a later SelectionStart() gives -1.
  void ShowDifference(std::uint32_t offset) override {
    differences.push_back(offset);
    caret = static_cast<int>(offset);
    selStart = -1;
  }
  int CaretOffset() override { return caret; }
  int SelectionStart() override { return selStart; }
  // end is exclusive: a three-byte match at 10 is recorded as 10,13. The caret goes to the start
  // of the match, the position the view reads back through CaretOffset().
  void SelectBytes(int start, int end) override {
    selected.push_back({start, end});
    caret = selStart = start;
  }
  void ShowNote(const std::string& text) override { notes.push_back(text); }
  // The length is recorded before the answer is looked up, so even a cancelled dialog leaves a
  // trace. An empty queue cancels, as a queued nullopt does.
  std::optional<int> AskGoTo(int length) override {
    goToLengths.push_back(length);
    if (goToAnswers.empty()) return std::nullopt;
    auto a = goToAnswers.front();
    goToAnswers.pop_front();
    return a;
  }
  std::optional<view::FindQuery> AskFind(const view::FindQuery& last) override {
    // Keeps the query the dialog would open with, so a test can check that the last search is
    // offered again.
    findShown.push_back(last);
    if (findAnswers.empty()) return std::nullopt;
    auto a = findAnswers.front();
    findAnswers.pop_front();
    return a;
  }

  int caret = 0;
  int selStart = -1;
  std::vector<std::pair<int, int>> selected;
  std::vector<std::string> notes;
  std::deque<std::optional<int>> goToAnswers;
  std::vector<int> goToLengths;
  std::deque<std::optional<view::FindQuery>> findAnswers;
  std::vector<view::FindQuery> findShown;

  std::vector<std::pair<int, int>> statuses;
  std::mutex toneMutex;
  std::vector<std::pair<int, int>> tones;
  std::vector<ShownBox> boxes;
  std::deque<int> answers;
  std::deque<std::optional<std::string>> openAnswers, saveAnswers;
  int selection = 1;
  int prepared = 0;  // the view's part of the initial update, run so often
  image::ByteImage image;
  int imageSets = 0;  // new images (an editor's SetData + ResetView)
  bool deviceEnabled = true;
  bool busy = false;
  std::vector<bool> busyChanges;
  // Empty until the view first reports, which tells "never told" apart from "both disabled".
  std::optional<std::pair<bool, bool>> history;  // Undo, Redo as last told
  std::string title;
  std::vector<std::string> recent;
  std::vector<std::uint32_t> differences;

 private:
  // Shared by the open and save dialogs. The front is copied out before pop_front() destroys it;
  // an empty queue counts as a cancelled dialog.
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& q) {
    if (q.empty()) return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
  }
};

}  // namespace tavro::test
