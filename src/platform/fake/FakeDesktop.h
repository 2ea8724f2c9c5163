// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop services for tests: the fixed colours and font of the headless
// desktop (see platform/HeadlessDesktop.h), scripted message-box answers,
// recorded beeps, an in-memory clipboard that can be told to fail.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/HeadlessDesktop.h"

namespace tavro::platform::fake {

class FakeClipboard : public MemoryClipboard {
 public:
  bool SetContents(const std::vector<ClipboardItem>& items) override;
  bool IsAvailable(const std::string& format) override;
  bool GetData(const std::string& format, std::vector<std::uint8_t>& out) override;

  // Test side.
  void SetText(const std::string& text);  // CF_TEXT with its terminating NUL
  void SetBinary(const std::vector<std::uint8_t>& bytes);
  void Clear();
  std::vector<ClipboardItem> Items();
  void FailSet(bool fail) { m_failSet = fail; }
  void FailGet(bool fail) { m_failGet = fail; }
  int SetCount() const { return m_setCount; }

 private:
  bool m_failSet = false, m_failGet = false;
  int m_setCount = 0;
};

struct MessageBoxCall {
  std::string text;
  std::string caption;
  unsigned style = 0;
};

class FakeDesktop : public Desktop {
 public:
  Color SystemColor(SysColor which) override;
  FontDesc GuiFont() override { return m_stockFont; }
  int ScreenDpiY() override { return m_dpi; }
  // Answers from the queue; once it is empty, box::OkChosen (box::Ok, box::OkCancel) or
  // box::YesChosen (box::YesNo).
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  void AlertBeep(unsigned type) override { m_beeps.push_back(type); }
  Clipboard& GetClipboard() override { return m_clipboard; }

  void QueueAnswer(int answer) { m_answers.push_back(answer); }
  const std::vector<MessageBoxCall>& MessageBoxes() const { return m_boxes; }
  const std::vector<unsigned>& Beeps() const { return m_beeps; }
  void SetSysColor(SysColor which, Color c) { m_colors[which] = c; }
  void SetScreenDpiY(int dpi) { m_dpi = dpi; }
  FakeClipboard& Clip() { return m_clipboard; }
  // Background work runs at once unless deferred; deferred, it waits (work
  // and done together) until RunDeferred.
  void RunInBackground(std::function<int()> work, std::function<void(int)> done) override;
  void DeferBackground(bool defer) { m_defer = defer; }
  std::size_t DeferredCount() const { return m_deferred.size(); }
  void RunDeferred();

 private:
  std::map<SysColor, Color> m_colors;
  const FontDesc m_stockFont = HeadlessStockVarFont();
  int m_dpi = 96;
  std::deque<int> m_answers;
  std::vector<MessageBoxCall> m_boxes;
  std::vector<unsigned> m_beeps;
  FakeClipboard m_clipboard;
  bool m_defer = false;
  std::vector<std::pair<std::function<int()>, std::function<void(int)>>> m_deferred;
};

// Installs a FakeDesktop for a scope and puts the previous desktop back.
class ScopedFakeDesktop {
 public:
  ScopedFakeDesktop();
  ~ScopedFakeDesktop();
  ScopedFakeDesktop(const ScopedFakeDesktop&) = delete;
  ScopedFakeDesktop& operator=(const ScopedFakeDesktop&) = delete;
  FakeDesktop& operator*() { return *m_desktop; }
  FakeDesktop* operator->() { return m_desktop; }
  FakeDesktop& Get() { return *m_desktop; }

 private:
  FakeDesktop* m_desktop;
  std::unique_ptr<Desktop> m_previous;
};

}  // namespace tavro::platform::fake
