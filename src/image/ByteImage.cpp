// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/ByteImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tavro::image {
namespace {

// A block of n zero bytes, or nullptr when memory is short.
std::shared_ptr<ByteImage::Bytes> NewBlock(std::size_t n) {
  try {
    return std::make_shared<ByteImage::Bytes>(n, std::uint8_t{0});
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

}  // namespace

ByteImage::ByteImage() : m_bytes(NewBlock(512)) {
  if (!m_bytes) m_bytes = std::make_shared<Bytes>();
}

ByteImage::ByteImage(Bytes bytes) : ByteImage() {
  Replace(std::move(bytes));
  ClearHistory();
}

ByteImage::Snapshot ByteImage::Share() const {
  m_shared = true;
  return m_bytes;
}

ByteImage::Bytes ByteImage::Copy(std::size_t count) const {
  Bytes out(count, 0xFF);
  std::copy_n(m_bytes->begin(), std::min(count, m_bytes->size()), out.begin());
  return out;
}

void ByteImage::Install(std::shared_ptr<Bytes> block) {
  std::shared_ptr<Bytes> old = std::move(m_bytes);
  m_bytes = std::move(block);
  m_shared = false;
  m_marks.Clear();
  Record r;
  r.kind = ChangeKind::Replaced;
  r.block = std::move(old);
  AddRecord(std::move(r));
  m_clean = static_cast<long long>(m_undo.size());
  Notify({ChangeKind::Replaced, 0, Length()});
}

bool ByteImage::Replace(Bytes bytes) {
  if (bytes.size() > kMaxLength) return false;
  std::shared_ptr<Bytes> block;
  try {
    block = std::make_shared<Bytes>(std::move(bytes));
  } catch (const std::bad_alloc&) {
    return false;
  }
  Install(std::move(block));
  return true;
}

bool ByteImage::Replace(const std::uint8_t* src, std::size_t size) {
  if (size > kMaxLength || (size > 0 && src == nullptr)) return false;
  std::shared_ptr<Bytes> block = NewBlock(size);
  if (!block) return false;
  if (size > 0) std::memcpy(block->data(), src, size);
  Install(std::move(block));
  return true;
}

bool ByteImage::InsertRaw(int offset, int count) {
  const int length = Length();
  if (offset < 0 || offset > length || count < 0) return false;
  const long long grown = static_cast<long long>(length) + count;
  if (grown > static_cast<long long>(kMaxLength)) return false;
  std::shared_ptr<Bytes> block = NewBlock(static_cast<std::size_t>(grown));
  if (!block) return false;
  const std::uint8_t* old = m_bytes->data();
  std::uint8_t* to = block->data();
  std::memcpy(to, old, static_cast<std::size_t>(offset));
  std::memcpy(to + offset + count, old + offset, static_cast<std::size_t>(length - offset));
  m_bytes = std::move(block);
  m_shared = false;
  if (count > 0) m_marks.ClearFrom(offset);
  return true;
}

bool ByteImage::RemoveRaw(int offset, int count) {
  const int length = Length();
  if (offset < 0 || count < 0 || offset > length - count) return false;
  std::shared_ptr<Bytes> block = NewBlock(static_cast<std::size_t>(length - count));
  if (!block) return false;
  const std::uint8_t* old = m_bytes->data();
  std::memcpy(block->data(), old, static_cast<std::size_t>(offset));
  std::memcpy(block->data() + offset, old + offset + count, static_cast<std::size_t>(length - offset - count));
  m_bytes = std::move(block);
  m_shared = false;
  if (count > 0) m_marks.ClearFrom(offset);
  return true;
}

bool ByteImage::WriteRaw(int offset, const std::uint8_t* src, int count) {
  if (m_shared) {
    // A snapshot is out: write into a copy so its reader keeps what it took.
    std::shared_ptr<Bytes> copy;
    try {
      copy = std::make_shared<Bytes>(*m_bytes);
    } catch (const std::bad_alloc&) {
      return false;
    }
    m_bytes = std::move(copy);
    m_shared = false;
  }
  if (count > 0) {
    std::memmove(m_bytes->data() + offset, src, static_cast<std::size_t>(count));
    m_marks.ClearRange(offset, offset + count);
  }
  return true;
}

bool ByteImage::Insert(int offset, int count) {
  if (!InsertRaw(offset, count)) return false;
  if (count > 0) {
    Record r;
    r.kind = ChangeKind::Inserted;
    r.offset = offset;
    r.count = count;
    AddRecord(std::move(r));
  }
  Notify({ChangeKind::Inserted, offset, count});
  return true;
}

bool ByteImage::Write(int offset, const std::uint8_t* src, int count) {
  if (offset < 0 || count < 0 || offset > Length() - count || (count > 0 && src == nullptr)) return false;
  Record r;
  r.kind = ChangeKind::Written;
  r.offset = offset;
  r.count = count;
  bool kept = true;
  if (count > 0) {
    try {
      r.before.assign(Data() + offset, Data() + offset + count);
      r.after.assign(src, src + count);
    } catch (const std::bad_alloc&) {
      kept = false;
    }
  }
  if (!WriteRaw(offset, src, count)) return false;
  if (count > 0) {
    if (kept) {
      AddRecord(std::move(r));
    } else {
      // A change the history cannot keep: nothing before it can be undone.
      ClearHistory();
      m_clean = -1;
    }
  }
  Notify({ChangeKind::Written, offset, count});
  return true;
}

// ---- the history ----------------------------------------------------------------

std::size_t ByteImage::StepCost(const Step& step) {
  std::size_t cost = 0;
  for (const Record& r : step) cost += r.Cost();
  return cost;
}

void ByteImage::AddRecord(Record record) {
  if (m_replaying) return;
  for (const Step& s : m_redo) m_historyBytes -= StepCost(s);
  m_redo.clear();
  if (m_clean > static_cast<long long>(m_undo.size())) m_clean = -1;  // the clean state was undone and is gone
  const std::size_t cost = record.Cost();
  try {
    if (m_groupDepth > 0 && m_groupHasStep && !m_undo.empty()) {
      m_undo.back().push_back(std::move(record));
    } else {
      m_undo.emplace_back();
      m_undo.back().push_back(std::move(record));
      if (m_groupDepth > 0) m_groupHasStep = true;
    }
  } catch (const std::bad_alloc&) {
    ClearHistory();
    m_clean = -1;
    return;
  }
  m_historyBytes += cost;
  Trim();
}

void ByteImage::Trim() {
  while (!m_undo.empty() && (m_undo.size() > kMaxSteps || m_historyBytes > kMaxHistoryBytes)) {
    m_historyBytes -= StepCost(m_undo.front());
    m_undo.pop_front();
    m_clean = m_clean > 0 ? m_clean - 1 : -1;
    if (m_undo.empty()) m_groupHasStep = false;
  }
}

void ByteImage::ClearHistory() {
  const bool modified = IsModified();
  m_undo.clear();
  m_redo.clear();
  m_historyBytes = 0;
  m_groupHasStep = false;
  m_clean = modified ? -1 : 0;
}

bool ByteImage::Apply(Record& r, bool undo) {
  switch (r.kind) {
    case ChangeKind::Written: {
      const Bytes& bytes = undo ? r.before : r.after;
      if (!WriteRaw(r.offset, bytes.data(), r.count)) return false;
      Notify({ChangeKind::Written, r.offset, r.count});
      return true;
    }
    case ChangeKind::Inserted:
      if (undo) {
        if (!RemoveRaw(r.offset, r.count)) return false;
        Notify({ChangeKind::Removed, r.offset, r.count});
      } else {
        if (!InsertRaw(r.offset, r.count)) return false;
        Notify({ChangeKind::Inserted, r.offset, r.count});
      }
      return true;
    case ChangeKind::Replaced:
      std::swap(m_bytes, r.block);
      // The block may be a snapshot someone still holds.
      m_shared = true;
      m_marks.Clear();
      Notify({ChangeKind::Replaced, 0, Length()});
      return true;
    default:
      return false;
  }
}

bool ByteImage::Undo() {
  if (!CanUndo()) return false;
  // Moved first, so that a listener asking IsModified sees where it ends.
  m_redo.push_back(std::move(m_undo.back()));
  m_undo.pop_back();
  Step& step = m_redo.back();
  m_replaying = true;
  for (auto it = step.rbegin(); it != step.rend(); ++it) Apply(*it, true);
  m_replaying = false;
  return true;
}

bool ByteImage::Redo() {
  if (!CanRedo()) return false;
  m_undo.push_back(std::move(m_redo.back()));
  m_redo.pop_back();
  Step& step = m_undo.back();
  m_replaying = true;
  for (Record& r : step) Apply(r, false);
  m_replaying = false;
  return true;
}

// ---- differences ------------------------------------------------------------------

void ByteImage::MarkDifferences(Bytes chip) {
  m_marks.Set(Data(), Length(), std::move(chip));
  Notify({ChangeKind::Marked, 0, Length()});
}

void ByteImage::ClearDifferences() {
  if (m_marks.Empty()) return;
  m_marks.Clear();
  Notify({ChangeKind::Marked, 0, Length()});
}

ByteImage::ListenerId ByteImage::AddListener(Listener listener) {
  const ListenerId id = m_nextId++;
  m_listeners.emplace_back(id, std::move(listener));
  return id;
}

void ByteImage::RemoveListener(ListenerId id) {
  std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

void ByteImage::Notify(const Change& change) {
  // By id, and each called through a copy, so a listener may remove itself
  // or another.
  std::vector<ListenerId> ids;
  ids.reserve(m_listeners.size());
  for (const auto& l : m_listeners) ids.push_back(l.first);
  for (ListenerId id : ids) {
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [id](const auto& l) { return l.first == id; });
    if (it == m_listeners.end()) continue;
    const Listener call = it->second;
    call(change);
  }
}

}  // namespace tavro::image
