// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/FakeDesktop.h"

namespace tavro::platform::fake {

// Stands in for the desktop in tests by recording calls and returning scripted results. The
// clipboard overrides apply the failure flags and then defer to MemoryClipboard, while the
// test-side setters write m_items under the mutex, bypassing flags and count. Background work runs
// inline or queues until RunDeferred. ScopedFakeDesktop swaps the installed desktop for its
// lifetime.
bool FakeClipboard::SetContents(const std::vector<ClipboardItem>& items) {
  ++m_setCount;
  if (m_failSet) return false;
  return MemoryClipboard::SetContents(items);
}

bool FakeClipboard::IsAvailable(const std::string& format) {
  return MemoryClipboard::IsAvailable(format);
}

bool FakeClipboard::GetData(const std::string& format, std::vector<std::uint8_t>& out) {
  if (m_failGet) return false;
  return MemoryClipboard::GetData(format, out);
}

void FakeClipboard::SetText(const std::string& text) {
  ClipboardItem item{kFormatText, {text.begin(), text.end()}};
  // The NUL counts as data: "abc" is stored as 4 bytes.
  item.data.push_back(0);
  std::lock_guard lock(m_mutex);
  m_items = {std::move(item)};
}

void FakeClipboard::SetBinary(const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(m_mutex);
  m_items = {ClipboardItem{kFormatBinaryData, bytes}};
}

void FakeClipboard::Clear() {
  std::lock_guard lock(m_mutex);
  m_items.clear();
}

std::vector<ClipboardItem> FakeClipboard::Items() {
  std::lock_guard lock(m_mutex);
  return m_items;
}

Color FakeDesktop::SystemColor(SysColor which) {
  auto it = m_colors.find(which);
  return it == m_colors.end() ? HeadlessSysColor(which) : it->second;
}

int FakeDesktop::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  m_boxes.push_back({text, caption, style});
  if (!m_answers.empty()) {
    const int a = m_answers.front();
    m_answers.pop_front();
    return a;
  }
  // Only the low four bits pick the default answer, so other style flags do not change it.
  return (style & 0xF) == box::YesNo ? box::YesChosen : box::OkChosen;
}

void FakeDesktop::RunInBackground(std::function<int()> work, std::function<void(int)> done) {
  if (!m_defer) {
    done(work());
    return;
  }
  m_deferred.emplace_back(std::move(work), std::move(done));
}

void FakeDesktop::RunDeferred() {
  // Taking the batch out first lets a callback defer more work without disturbing this loop; that
  // work waits for the next RunDeferred.
  auto pending = std::move(m_deferred);
  m_deferred.clear();
  for (auto& [work, done] : pending) done(work());
}

ScopedFakeDesktop::ScopedFakeDesktop() {
  auto d = std::make_unique<FakeDesktop>();
  // Keep the raw pointer before ownership moves to InstallDesktop.
  m_desktop = d.get();
  m_previous = InstallDesktop(std::move(d));
}

ScopedFakeDesktop::~ScopedFakeDesktop() { InstallDesktop(std::move(m_previous)); }

}  // namespace tavro::platform::fake
