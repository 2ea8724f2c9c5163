// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A ViewShell that records what the view does to its windows and answers
// message boxes and file dialogs from scripts.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "view/ViewController.h"

namespace tavro::test {

struct ShownBox {
  std::string text, caption;
  unsigned style = 0;
};

class FakeShell : public view::ViewShell {
 public:
  void PrepareInitialUpdate() override { ++prepared; }
  void OnOpStatus(const ops::OpStatus& s) override { statuses.push_back({s.kind, s.Value()}); }
  void Tone(unsigned hz, unsigned ms) override {
    std::lock_guard lock(toneMutex);
    tones.push_back({int(hz), int(ms)});
  }
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    boxes.push_back({text, caption, style});
    if (answers.empty()) return (style & 0x0F) == platform::box::YesNo ? platform::box::NoChosen : platform::box::OkChosen;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  int GetChipSelection() override { return selection; }
  void SetChipSelection(int index) override { selection = index; }
  void SetImage(const std::vector<std::uint8_t>& bytes) override {
    image = bytes;
    ++imageSets;
  }
  std::vector<std::uint8_t> GetImage(std::size_t count) override {
    std::vector<std::uint8_t> out(image.begin(), image.begin() + std::min(count, image.size()));
    return out;
  }
  void EnableDeviceCommands(bool enable) override { deviceEnabled = enable; }
  void SetBusy(bool b) override {
    busy = b;
    busyChanges.push_back(b);
  }
  std::optional<std::string> AskOpenPath() override { return Next(openAnswers); }
  std::optional<std::string> AskSavePath() override { return Next(saveAnswers); }
  void SetTitle(const std::string& t) override { title = t; }
  void RecentFilesChanged(const std::vector<std::string>& paths) override { recent = paths; }
  void ShowDifference(std::uint32_t offset) override { differences.push_back(offset); }

  std::vector<std::pair<int, int>> statuses;
  std::mutex toneMutex;
  std::vector<std::pair<int, int>> tones;
  std::vector<ShownBox> boxes;
  std::deque<int> answers;
  std::deque<std::optional<std::string>> openAnswers, saveAnswers;
  int selection = 1;
  int prepared = 0;  // the view's part of the initial update, run so often
  std::vector<std::uint8_t> image;
  int imageSets = 0;
  bool deviceEnabled = true;
  bool busy = false;
  std::vector<bool> busyChanges;
  std::string title;
  std::vector<std::string> recent;
  std::vector<std::uint32_t> differences;

 private:
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& q) {
    if (q.empty()) return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
  }
};

}  // namespace tavro::test
