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

ByteImage::ByteImage(Bytes bytes) : ByteImage() { Replace(std::move(bytes)); }

ByteImage::Snapshot ByteImage::Share() const {
  m_shared = true;
  return m_bytes;
}

ByteImage::Bytes ByteImage::Copy(std::size_t count) const {
  Bytes out(count, 0xFF);
  std::copy_n(m_bytes->begin(), std::min(count, m_bytes->size()), out.begin());
  return out;
}

bool ByteImage::Replace(Bytes bytes) {
  if (bytes.size() > kMaxLength) return false;
  std::shared_ptr<Bytes> block;
  try {
    block = std::make_shared<Bytes>(std::move(bytes));
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_bytes = std::move(block);
  m_shared = false;
  m_modified = false;
  Notify({ChangeKind::Replaced, 0, Length()});
  return true;
}

bool ByteImage::Replace(const std::uint8_t* src, std::size_t size) {
  if (size > kMaxLength || (size > 0 && src == nullptr)) return false;
  std::shared_ptr<Bytes> block = NewBlock(size);
  if (!block) return false;
  if (size > 0) std::memcpy(block->data(), src, size);
  m_bytes = std::move(block);
  m_shared = false;
  m_modified = false;
  Notify({ChangeKind::Replaced, 0, Length()});
  return true;
}

bool ByteImage::Insert(int offset, int count) {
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
  if (count > 0) m_modified = true;
  Notify({ChangeKind::Inserted, offset, count});
  return true;
}

bool ByteImage::Write(int offset, const std::uint8_t* src, int count) {
  if (offset < 0 || count < 0 || offset > Length() - count || (count > 0 && src == nullptr)) return false;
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
    m_modified = true;
  }
  Notify({ChangeKind::Written, offset, count});
  return true;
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
