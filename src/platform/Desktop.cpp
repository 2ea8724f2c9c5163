// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Desktop.h"

#include <cstdio>
#include <mutex>

#include "platform/HeadlessDesktop.h"

namespace tavro::platform {
namespace {

std::mutex& DesktopMutex() {
  static std::mutex m;
  return m;
}

std::unique_ptr<Desktop>& Installed() {
  static std::unique_ptr<Desktop> desktop;
  return desktop;
}

}  // namespace

Color HeadlessSysColor(SysColor which) {
  switch (which) {
    case SysColor::Window: return 0xFFFFFF;
    case SysColor::WindowText: return 0x000000;
    case SysColor::Highlight: return 0xD77800;
    case SysColor::HighlightText: return 0xFFFFFF;
    case SysColor::Menu: return 0xD8E9EC;
    case SysColor::MenuText: return 0x000000;
    case SysColor::BtnFace: return 0xD8E9EC;
    case SysColor::BtnHighlight: return 0xFFFFFF;
    case SysColor::BtnShadow: return 0x99A8AC;
    case SysColor::BtnText: return 0x000000;
    case SysColor::GrayText: return 0x808080;
  }
  // Reached only by a value outside the enumeration, which comes out as black.
  return 0;
}

FontDesc HeadlessStockVarFont() {
  FontDesc f;
  f.face = "MS Sans Serif";
  f.height = -11;
  f.weight = 400;
  return f;
}

bool MemoryClipboard::SetContents(const std::vector<ClipboardItem>& items) {
  std::lock_guard lock(m_mutex);
  m_items = items;
  return true;
}

bool MemoryClipboard::IsAvailable(const std::string& format) {
  std::lock_guard lock(m_mutex);
  for (const auto& i : m_items) {
    if (i.format == format) return true;
  }
  return false;
}

bool MemoryClipboard::GetData(const std::string& format, std::vector<std::uint8_t>& out) {
  std::lock_guard lock(m_mutex);
  for (const auto& i : m_items) {
    if (i.format == format) {
      // Replaces whatever out held; when no item matches, out keeps its old contents.
      out = i.data;
      return true;
    }
  }
  return false;
}

int HeadlessDesktop::ShowMessageBox(const std::string& text, const std::string& caption,
                                unsigned style) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return box::OkChosen;
}

Desktop& CurrentDesktop() {
  std::lock_guard lock(DesktopMutex());
  auto& d = Installed();
  // Created on first use while the lock is held, so two threads asking at once get the same
  // object.
  if (!d) d = std::make_unique<HeadlessDesktop>();
  return *d;
}

std::unique_ptr<Desktop> InstallDesktop(std::unique_ptr<Desktop> desktop) {
  std::lock_guard lock(DesktopMutex());
  // Null when nothing was installed or created yet. Installing null makes the next CurrentDesktop
  // call create a headless desktop again.
  auto previous = std::move(Installed());
  Installed() = std::move(desktop);
  return previous;
}

}  // namespace tavro::platform
