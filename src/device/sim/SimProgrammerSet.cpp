// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/sim/SimProgrammerSet.h"

#include <cstdio>

#include "platform/FileNames.h"

namespace tavro::device::sim {
namespace {

// The socket file's text without the blanks and line ends around it;
// empty when there is no file.
std::string ReadSocketText(const std::string& path) {
  // A file that cannot be opened gives the same empty text as a blank one, and RefreshLocked
  // treats both as an empty socket.
  std::FILE* f = platform::OpenFileUtf8(path, "rb");
  if (f == nullptr) return std::string();
  std::string text;
  // Keeps at most 4096 bytes: eight full chunks of 512 reach the limit, and a ninth is read but
  // not appended.
  char buf[512];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 4096) text.append(buf, got);
  std::fclose(f);
  // Trimming both ends means that "none" and "none" with a line end compare equal, so such an edit
  // does not replace the programmer.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t lead = 0;
  while (lead < text.size() && blank(text[lead])) ++lead;
  return text.substr(lead);
}

}  // namespace

// One entry that fails makes the whole set fail. Slots keep the order of the entries, which fixes
// the number in each path.
std::unique_ptr<SimProgrammerSet> SimProgrammerSet::Create(const std::vector<SimEntry>& entries, std::string& error) {
  std::unique_ptr<SimProgrammerSet> set(new SimProgrammerSet());
  for (const SimEntry& e : entries) {
    Slot slot;
    slot.sim = SimProgrammer::Create(e.setup, error);
    if (!slot.sim) return nullptr;
    slot.socketFile = e.socketFile;
    // No lock is needed yet, as no other thread can know the set. The programmer just built from
    // the entry is replaced here by one built from the socket's text.
    if (!slot.socketFile.empty() && !set->RefreshLocked(slot, error)) return nullptr;
    set->m_slots.push_back(std::move(slot));
  }
  return set;
}

// Parses the text and builds the new programmer before touching the slot, so a failure leaves the
// old chip and the old text in place. Since the failed text is not remembered, the next call tries
// it again.
bool SimProgrammerSet::RefreshLocked(Slot& slot, std::string& error) {
  if (slot.socketFile.empty()) return true;
  const std::string text = ReadSocketText(slot.socketFile);
  // socketRead tells "never read" from "read and found empty", as socketText is empty in both
  // cases. Without it, a socket file empty from the start would leave the entry's own chip in
  // place.
  if (slot.socketRead && text == slot.socketText) return true;
  SimSetup setup;
  const std::string origin = "socket file '" + slot.socketFile + "'";
  // ParseSimSetup refuses empty text, so an empty socket is spelled out as "none".
  if (!ParseSimSetup(text.empty() ? std::string("none") : text, setup, error, origin)) return false;
  std::unique_ptr<SimProgrammer> fresh = SimProgrammer::Create(setup, error);
  if (!fresh) return false;
  // The slot just drops its share of the old programmer; entries in m_open keep it alive until
  // their handles are closed.
  slot.sim = std::move(fresh);
  slot.socketText = text;
  slot.socketRead = true;
  return true;
}

std::string SimProgrammerSet::PathOf(std::size_t index) const {
  // The list of slots does not change after Create, so its size can be read here without the lock
  // and a path stays the same for the set's lifetime.
  if (m_slots.size() == 1) return SimProgrammer::kPath;
  return std::string(SimProgrammer::kPath) + ":" + std::to_string(index + 1);
}

std::shared_ptr<SimProgrammer> SimProgrammerSet::Programmer(std::size_t index) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return index < m_slots.size() ? m_slots[index].sim : nullptr;
}

bool SimProgrammerSet::Enumerate(std::vector<platform::hid::HidInterfaceInfo>& out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  out.clear();
  for (std::size_t i = 0; i < m_slots.size(); ++i) {
    std::string error;
    // A socket text that does not read leaves the chip that was there.
    RefreshLocked(m_slots[i], error);
    std::vector<platform::hid::HidInterfaceInfo> one;
    if (!m_slots[i].sim->Enumerate(one)) continue;
    for (platform::hid::HidInterfaceInfo& info : one) {
      // Each programmer lists itself under the same plain path; the set's path replaces it so that
      // Open can tell them apart. An absent one adds nothing, yet i still moves on, which keeps
      // the numbering.
      info.path = PathOf(i);
      out.push_back(std::move(info));
    }
  }
  return true;
}

HidHandle SimProgrammerSet::Open(const std::string& path, OpenFailure* why) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (std::size_t i = 0; i < m_slots.size(); ++i) {
    if (PathOf(i) != path) continue;
    std::string error;
    // Read again at each open, so a changed socket file takes effect without an Enumerate in
    // between. A failure is ignored and the open goes to the chip already there.
    RefreshLocked(m_slots[i], error);
    const std::shared_ptr<SimProgrammer> sim = m_slots[i].sim;
    // The inner programmer knows itself by its plain path, and fills in why for success and
    // failure alike.
    const HidHandle inner = sim->Open(SimProgrammer::kPath, why);
    if (inner == kInvalidHandle) return kInvalidHandle;
    // Each programmer numbers its handles from 1, so two of them can both return 1. The set's own
    // number keeps the keys of m_open distinct.
    const HidHandle h = m_next++;
    m_open[h] = OpenHandle{sim, inner};
    return h;
  }
  if (why) *why = OpenFailure::Gone;
  return kInvalidHandle;
}

std::shared_ptr<SimProgrammer> SimProgrammerSet::Find(HidHandle h, HidHandle& inner) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_open.find(h);
  if (it == m_open.end()) return nullptr;
  inner = it->second.inner;
  // Returns a shared owner, so the programmer outlives the caller's transfer even if another
  // thread closes h or the socket is refreshed meanwhile.
  return it->second.sim;
}

void SimProgrammerSet::Close(HidHandle h) {
  OpenHandle closing;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_open.find(h);
    if (it == m_open.end()) return;
    // The entry is taken out under the lock, so of two threads closing h just one goes on to the
    // inner Close. If this was the last owner, the programmer is destroyed when closing goes out
    // of scope, after the lock is released.
    closing = std::move(it->second);
    m_open.erase(it);
  }
  closing.sim->Close(closing.inner);
}

// Every transfer goes to the programmer its handle was opened on, outside
// the set's lock: the programmers of a gang work at the same time.
#define TAVRO_FORWARD(call)                                    \
  HidHandle inner = kInvalidHandle;                            \
  const std::shared_ptr<SimProgrammer> sim = Find(h, inner);   \
  return sim != nullptr && sim->call

bool SimProgrammerSet::GetAttributes(HidHandle h, std::uint16_t& vendorId, std::uint16_t& productId) {
  // An h that is not open gives false and leaves both ids as they were.
  TAVRO_FORWARD(GetAttributes(inner, vendorId, productId));
}
bool SimProgrammerSet::GetManufacturerString(HidHandle h, char16_t* buf, std::size_t bytes) {
  TAVRO_FORWARD(GetManufacturerString(inner, buf, bytes));
}
bool SimProgrammerSet::GetProductString(HidHandle h, char16_t* buf, std::size_t bytes) {
  TAVRO_FORWARD(GetProductString(inner, buf, bytes));
}
bool SimProgrammerSet::SetFeature(HidHandle h, const std::uint8_t* data, std::size_t len) {
  TAVRO_FORWARD(SetFeature(inner, data, len));
}
bool SimProgrammerSet::GetFeature(HidHandle h, std::uint8_t* data, std::size_t len) {
  TAVRO_FORWARD(GetFeature(inner, data, len));
}
bool SimProgrammerSet::Read(HidHandle h, std::uint8_t* data, std::size_t len, std::size_t& got) {
  TAVRO_FORWARD(Read(inner, data, len, got));
}
bool SimProgrammerSet::Write(HidHandle h, const std::uint8_t* data, std::size_t len) {
  TAVRO_FORWARD(Write(inner, data, len));
}
#undef TAVRO_FORWARD

}  // namespace tavro::device::sim
